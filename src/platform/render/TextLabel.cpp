#include "platform/render/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderSystem.h"

namespace engine {

void TextLabel::Draw(RenderContext& context, const CameraView& view) {
    if (text_.empty()) return;
    const GameObject& o = gameObject();
    const Vector3 scale = o.lossyScale();
    // Made at the screen's density without the object's scale, which then stretches it: a scale
    // animation must not open a font size per frame.
    const float pixels = fontSize * context.OutputPixelsPerWorldUnit(view) / kLogicalPixelsPerUnit;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(pixels)));
    const float fit = pixels / static_cast<float>(pixelSize);
    context.DrawTextOutput(text_, fontPath, pixelSize, context.WorldPointToOutput(view, o.position().xy()),
                           {std::fabs(scale.x) * fit, std::fabs(scale.y) * fit}, color, alignment);
}

void TextLabel::OnEnable() {
    system_ = world().GetSystem<RenderSystem>();
    if (system_) system_->Register(*this);
}

void TextLabel::OnDisable() {
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
}

}  // namespace engine
