#pragma once

#include <functional>

#include "platform/Object.h"
#include "platform/animation/AnimationCurve.h"

namespace engine {
class RectTransform;
}

namespace pimoly {

// Slides a popup panel: up into place each time its object is enabled, down on request, then hides it.
// Both slides run on real time, so popups still move while the game is paused (time scale 0).
class PopupCurve : public engine::Component {
  public:
    using ClosedCallback = std::function<void(engine::GameObject* offObject)>;

    PopupCurve();

    void OnEnable() override;

    // Travel distance: the panel starts (and ends) this far below its place.
    void CheckSize();
    // Slides down and hides the panel (and the backdrop).
    void InActivePopup();
    // Slides down and hands over to the callback, which then decides what to hide.
    void InActivePopup(ClosedCallback callback);
    // Slides down and hides the panel, the backdrop and offObject.
    void InActivePopup(engine::GameObject* offObject);
    void PopupOff(engine::GameObject* offObject);

    bool isClosing() const { return closing_; }

    // 0 = fully down, 1 = in place.
    engine::AnimationCurve m_cvUp;
    // 0 = in place, 1 = fully down.
    engine::AnimationCurve m_cvDown;
    engine::Ref<engine::GameObject> obj_Back;
    engine::Ref<engine::RectTransform> obj_size;
    float offsetY = -600.0f;
    float curveMoveSpeed = 0.3f;
    engine::Ref<engine::RectTransform> m_trans;

  private:
    engine::RectTransform* trans();
    void SetY(float y);
    void StartClosing(engine::GameObject* offObject, ClosedCallback callback);
    engine::Sequence EnablePopup();
    engine::Sequence DisablePopup(engine::Ref<engine::GameObject> offObject, ClosedCallback callback);

    engine::SequenceHandle opening_;
    bool closing_ = false;
};

}  // namespace pimoly
