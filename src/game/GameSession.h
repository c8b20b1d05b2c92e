#pragma once

#include <cstdint>
#include <optional>

#include "core/EnumExpression.h"
#include "core/OrderedTable.h"
#include "platform/DateTime.h"
#include "platform/Instance.h"

namespace pimoly {

class GameController;

// What outlives one scene's application controller. Every scene brings its own "GameController"; the one
// that goes leaves the player's progress, the session's unsaved flags (a bought shield, the free bonus run
// of a new day) and its status here, and the next one takes them up instead of starting the application
// again. So a scene change loses nothing that has not reached the save file, and the start-up work
// (services, the save file, the count of play days) runs once per application. It sits on
// "ManagerModules", which is kept across scene loads, so there is one per application.
class GameSession : public engine::Component {
  public:
    using GameStatus = GameControllerEnums::GameStatus;

    struct Carried {
        GameStatus status = GameStatus::Main;
        EnumExpression::LanguageType language = EnumExpression::LanguageType::EN;
        EnumExpression::PlayerSkinType skin = EnumExpression::PlayerSkinType::Normal;
        int32_t coins = 0;
        bool bgm = true;
        bool effects = true;
        double bestScore = 0.0;
        int32_t bestBlock = 0;
        engine::DateTime lastBonusPlayTime;
        std::optional<OrderedTable<bool>> purchaseInfo;
        std::optional<OrderedTable<int32_t>> rewardInfo;
        bool bonusFirstPlay = false;
        bool equipShield = false;
    };

    // The registered session, or the one on "ManagerModules".
    static GameSession* instance() { return engine::RegisteredOrNamed(s_instance, "ManagerModules"); }
    void Awake() override;

    // The controller of a scene that is going.
    void Keep(const GameController& controller);
    // Hands what was kept to the controller of the new scene; the status it left in, or nothing when
    // nothing was kept (the application is starting).
    std::optional<GameStatus> HandTo(GameController& controller);

  private:
    std::optional<Carried> carried_;
    static inline engine::Ref<GameSession> s_instance;
};

}  // namespace pimoly
