/*
 * Opens and closes popup panels by type and keeps the popup camera on while the count of open ones
 * is above zero. Awake must come first, as it finds the panels by path and hides the canvas. The
 * first opening shows the canvas again, and from then on closing switches off the panel and camera
 * but not the canvas.
 */
#include "screens/PopupController.h"

#include <string>

#include "platform/render/Camera.h"

namespace pimoly {

namespace {
void SetActiveIf(const engine::Ref<engine::GameObject>& ref, bool active) {
    if (auto* object = ref.get()) object->SetActive(active);
}
}  // namespace

void PopupController::Awake() {
    s_instance = this;
    for (size_t i = 0; i < kPopupCount; ++i) {
        // The panels are named after their type in lower case ("popup_continue").
        const std::string path = "Canvas_Popup/pnl_popup/" + LowerCaseName(static_cast<popupType>(i));
        // A reference set beforehand survives when the search finds nothing.
        if (auto* panel = gameObject().Find(path)) obj_popups[i] = panel;
    }
    if (!m_canvas) m_canvas = gameObject().Find("Canvas_Popup");
    SetActiveIf(m_canvas, false);
}

void PopupController::Start() {
    SetActiveIf(btn_close, false);
    SetActiveIf(obj_coinInfo, false);
}

void PopupController::SetActivePopup(popupType type, bool isActive) {
    currentActivePopCount += isActive ? 1 : -1;
    engine::GameObject* camera = m_popupCam ? &m_popupCam->gameObject() : nullptr;
    if (currentActivePopCount <= 0) {
        // Held at zero: from -1 the next opening would only reach 0 and leave the camera off.
        currentActivePopCount = 0;
        if (camera) camera->SetActive(false);
    } else {
        if (auto* canvas = m_canvas.get(); canvas && !canvas->activeSelf()) canvas->SetActive(true);
        if (camera) camera->SetActive(true);
    }
    if (type == popupType::popup_Pause) {
        SetActiveIf(obj_coinInfo, isActive);
    } else if (type == popupType::popup_Continue) {
        SetActiveIf(btn_close, isActive);
        SetActiveIf(obj_coinInfo, isActive);
    }
    const auto index = static_cast<size_t>(type);
    if (index < kPopupCount) SetActiveIf(obj_popups[index], isActive);
}

}  // namespace pimoly
