#include "world/ImageAnimation.h"

#include <algorithm>

#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "resources/AtlasManager.h"

namespace pimoly {

void ImageAnimation::Start() {
    sprites.assign(static_cast<size_t>(std::max(frameMax, 0)), nullptr);
    const std::string marker = "{0}";
    for (int32_t i = 0; i < frameMax; ++i) {
        std::string name = spriteName;
        if (const auto at = name.find(marker); at != std::string::npos)
            name.replace(at, marker.size(), std::to_string(i + 1));
        if (m_atlas) sprites[static_cast<size_t>(i)] = m_atlas->Get(name);
    }
}

void ImageAnimation::OnEnable() {
    frame = 0;
    index = 1;
}

void ImageAnimation::Update() {
    // A one-shot animation rests on its last frame.
    if (!loop && index > frameMax) return;
    frame += 1;
    if (frame < spritePerFrame || !m_atlas) return;
    const auto shown = static_cast<size_t>(index - 1);
    if (auto* renderer = image.get(); renderer && shown < sprites.size()) renderer->sprite = sprites[shown];
    frame = 0;
    index += 1;
    if (index > frameMax) {
        if (loop) index = 1;
        if (destroyOnEnd) gameObject().SetActive(false);
    }
}

void ImageAnimation::SetAtlas(const std::string& name) {
    if (auto* atlases = AtlasManager::instance()) m_atlas = atlases->GetAtlas(name, false);
}

}  // namespace pimoly
