#include "ui/PopupCurve.h"

#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace pimoly {

namespace {
// The laid-out height; before any canvas lays the element out, its own size.
float HeightOf(const engine::RectTransform& rt) {
    const float height = rt.rect().height;
    return height > 0.0f ? height : rt.sizeDelta.y;
}
}  // namespace

PopupCurve::PopupCurve()
    // Rises with a small overshoot and settles; leaves slowly, then drops away.
    : m_cvUp({{0.0f, 0.0f, 0.0f, 2.4f}, {0.7f, 1.04f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}),
      m_cvDown({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 2.0f, 2.0f}}) {}

engine::RectTransform* PopupCurve::trans() {
    if (!m_trans) m_trans = gameObject().GetComponent<engine::RectTransform>();
    return m_trans.get();
}

void PopupCurve::SetY(float y) {
    if (auto* rt = trans()) rt->anchoredPosition.y = y;
}

void PopupCurve::OnEnable() {
    trans();
    closing_ = false;
    CheckSize();
    StopSequence(opening_);
    opening_ = StartSequence(EnablePopup(), "EnablePopup");
}

void PopupCurve::CheckSize() {
    // Without a measuring element the panel measures itself.
    const engine::RectTransform* size = obj_size ? obj_size.get() : trans();
    if (size) offsetY = HeightOf(*size) + 200.0f;
    SetY(-offsetY);
}

void PopupCurve::InActivePopup() {
    StartClosing(nullptr, [this](engine::GameObject* off) { PopupOff(off); });
}

void PopupCurve::InActivePopup(ClosedCallback callback) {
    StartClosing(nullptr, std::move(callback));
}

void PopupCurve::InActivePopup(engine::GameObject* offObject) {
    StartClosing(offObject, [this](engine::GameObject* off) { PopupOff(off); });
}

void PopupCurve::StartClosing(engine::GameObject* offObject, ClosedCallback callback) {
    // A second press while the panel is leaving would run its callback twice; a hidden panel has
    // nothing to slide.
    if (closing_ || !gameObject().activeInHierarchy()) return;
    closing_ = true;
    StopSequence(opening_);
    opening_ = {};
    StartSequence(DisablePopup(offObject, std::move(callback)), "DisablePopup");
}

void PopupCurve::PopupOff(engine::GameObject* offObject) {
    if (auto* back = obj_Back.get()) back->SetActive(false);
    gameObject().SetActive(false);
    if (offObject) offObject->SetActive(false);
}

engine::Sequence PopupCurve::EnablePopup() {
    co_await engine::OverSeconds(curveMoveSpeed, engine::TimeStream::Real,
                                 [this](float t) { SetY(offsetY * m_cvUp.Evaluate(t) - offsetY); });
    co_await engine::NextFrame();
    opening_ = {};
}

engine::Sequence PopupCurve::DisablePopup(engine::Ref<engine::GameObject> offObject,
                                          ClosedCallback callback) {
    co_await engine::OverSeconds(curveMoveSpeed, engine::TimeStream::Real,
                                 [this](float t) { SetY(-(offsetY * m_cvDown.Evaluate(t))); });
    closing_ = false;
    // The callback may hide this panel, which stops this sequence at its next wait.
    if (callback) callback(offObject.get());
    co_await engine::NextFrame();
}

}  // namespace pimoly
