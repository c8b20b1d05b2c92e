#pragma once

#include <array>
#include <functional>
#include <memory>

#include "core/EnumExpression.h"
#include "platform/Instance.h"
#include "ui/ScreenMotion.h"

namespace engine {
class SpriteAtlas;
class TimelineAnimation;
}  // namespace engine

namespace pimoly {

// The screen switcher: one screen object per UIType, shown by application status; the shop layer, the
// loading indicator, the full-screen fade that covers a change of screens, and the run's score and gauge
// widgets.
class UIController : public engine::Component {
  public:
    using UIType = UIControllerEnums::UIType;
    using FadeType = UIControllerEnums::FadeType;
    using MainAnimationType = UIControllerEnums::MainAnimationType;
    using GameStatus = GameControllerEnums::GameStatus;

    // The component of the object "UIController" (registered when found); created with its object when
    // there is none at all.
    static UIController* instance();
    void Awake() override;

    void SetActiveByStatus(GameStatus status);
    void SetActiveByType(UIType type);
    engine::GameObject* GetUI(GameStatus status) const;
    void RefreshCurrentUI();
    void SetAnimationTrigger(MainAnimationType /*type*/) {}
    void SetFadeInOut(FadeType type, std::function<void()> callback, bool isConnectedFadeOut);
    void SetActiveLoading(bool isActive);
    // Shows or hides the shop over the current screen; closing it refreshes what it may have changed.
    void SetActiveShop(bool isActive);
    // The UI atlas "atl_ui", loaded on the first request.
    std::shared_ptr<engine::SpriteAtlas> GetAtlasUI();
    // Brings the score and gauge widgets on stage (from their home positions with forceMove) or hides them.
    void SetActiveIngameUI(bool isActive, bool forceMove);

    std::array<engine::Ref<engine::GameObject>, 5> obj_uis;
    engine::Ref<engine::GameObject> obj_shop;
    engine::Ref<engine::GameObject> obj_faceInOut;
    engine::Ref<engine::TimelineAnimation> obj_sp_FadeEffect;
    engine::Ref<engine::GameObject> obj_loading;
    engine::Ref<engine::GameObject> m_currentUI;
    std::shared_ptr<engine::SpriteAtlas> m_atl_ui;
    engine::Ref<SlideMotion> obj_ingameScore;
    engine::Ref<SlideMotion> obj_ingameGauge;
    // Home positions of the score widget [0] and the gauge widget [1].
    std::array<engine::Vector2, 2> aniPosOrigin{engine::Vector2{0.0f, 200.0f}, engine::Vector2{0.0f, -54.0f}};

  private:
    void OnFadeInComplete(const std::string& animation);
    void OnFadeOutComplete(const std::string& animation);

    std::function<void()> fadeCallback_;
    bool connectedFadeOut_ = false;
    static inline engine::Ref<UIController> s_instance;
};

}  // namespace pimoly
