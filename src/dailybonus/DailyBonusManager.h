#pragma once

#include <cstdint>

#include "core/EnumExpression.h"
#include "platform/Instance.h"

namespace pimoly {

class PlayerController;
class DailyBonusHud;

// The daily bonus run in its own scene: a start notice, ten seconds of Mirn over a map of coins, an end
// notice, and the way back to the main menu. Only this component moves the map and the runner in that
// scene, and only while the run is on; every coin touched goes into the purse (the runner's contact
// handling pays it), and nothing ends the run early.
class DailyBonusManager : public engine::Component {
  public:
    enum class BonusStatus : int32_t { none = 0, ready = 1, ingame = 2, end = 3 };
    using DailyToastPopupType = UI_DailyBonusEnums::DailyToastPopupType;

    static DailyBonusManager* instance() {
        return engine::RegisteredOrNamed(s_instance, "DailyBonusManager");
    }

    void Awake() override;
    void Start() override;
    void Update() override;

    // Changes the phase; entering one runs its entry steps even when it is the current one.
    void SetStatus(BonusStatus newstatus);
    BonusStatus GetStatus() const { return m_status; }
    void OnOffUIObject(bool isActive, DailyToastPopupType type);
    // Leaves for the main menu once the end notice has been shown and the screen is covered.
    void GoMain();

    BonusStatus m_status = BonusStatus::none;
    engine::Ref<DailyBonusHud> ui_object;
    engine::Ref<PlayerController> player;

  private:
    engine::Sequence StatusAfter(float seconds, BonusStatus next);
    engine::Sequence LeaveAfter(float seconds);
    void SetMapEffect(int32_t type);

    static inline engine::Ref<DailyBonusManager> s_instance;
};

template <>
struct EnumNames<DailyBonusManager::BonusStatus> {
    using E = DailyBonusManager::BonusStatus;
    static constexpr EnumName<E> entries[] = {
        {E::none, "none"}, {E::ready, "ready"}, {E::ingame, "ingame"}, {E::end, "end"}};
};

}  // namespace pimoly
