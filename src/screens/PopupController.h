#pragma once

#include <array>

#include "core/EnumExpression.h"
#include "platform/Instance.h"

namespace engine {
class Camera;
}

namespace pimoly {

// The six popup panels of the popup canvas and a count of the open ones, which switches the popup
// camera on while any is open.
class PopupController : public engine::Component {
  public:
    using popupType = PopupControllerEnums::popupType;
    static constexpr size_t kPopupCount = static_cast<size_t>(popupType::popup_Max);

    static PopupController* instance() { return engine::RegisteredOrNamed(s_instance, "GameController"); }

    void Awake() override;
    void Start() override;

    void SetActivePopup(popupType type, bool isActive);

    int currentActivePopCount = 0;
    engine::Ref<engine::Camera> m_popupCam;
    engine::Ref<engine::GameObject> m_canvas;
    engine::Ref<engine::GameObject> btn_close;
    engine::Ref<engine::GameObject> obj_coinInfo;
    std::array<engine::Ref<engine::GameObject>, kPopupCount> obj_popups;

  private:
    static inline engine::Ref<PopupController> s_instance;
};

}  // namespace pimoly
