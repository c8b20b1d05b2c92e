#pragma once

#include <array>
#include <functional>

#include "game/EnumExpression.h"
#include "platform/Instance.h"

namespace engine {
class TimelineAnimation;
}

namespace pimoly {

// The screen switcher: one screen object per UIType, shown by application status, and the full-screen
// fade that covers a change of screens.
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

    std::array<engine::Ref<engine::GameObject>, 5> obj_uis;
    engine::Ref<engine::GameObject> obj_shop;
    engine::Ref<engine::GameObject> obj_faceInOut;
    engine::Ref<engine::TimelineAnimation> obj_sp_FadeEffect;
    engine::Ref<engine::GameObject> obj_loading;
    engine::Ref<engine::GameObject> m_currentUI;

  private:
    void OnFadeInComplete(const std::string& animation);
    void OnFadeOutComplete(const std::string& animation);

    std::function<void()> fadeCallback_;
    bool connectedFadeOut_ = false;
    static inline engine::Ref<UIController> s_instance;
};

}  // namespace pimoly
