/*
 * Plays numbered atlas sprites as a flip-book. LoadFrames fills the page list from the atlas,
 * Update counts game frames and turns the pages, and enabling the object rewinds to page one. The
 * atlas can be released and set again while the component lives on; without one, no page turns.
 */
#include "world/ImageAnimation.h"

#include <algorithm>
#include <utility>

#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UiGraphics.h"
#include "resources/AtlasManager.h"

namespace pimoly {

// Just stores the settings; Start loads the frames from them.
ImageAnimation* ImageAnimation::OnImage(engine::Image& image, std::shared_ptr<engine::SpriteAtlas> atlas,
                                        std::string spriteName, int32_t frameCount, int32_t ticksPerFrame) {
    auto* frames = image.gameObject().AddComponent<ImageAnimation>();
    frames->uiImage = &image;
    frames->m_atlas = std::move(atlas);
    frames->spriteName = std::move(spriteName);
    frames->frameMax = frameCount;
    frames->spritePerFrame = ticksPerFrame;
    return frames;
}

void ImageAnimation::Start() {
    LoadFrames();
}

void ImageAnimation::LoadFrames() {
    // The list has frameMax entries even if the atlas is absent, and a negative count gives an
    // empty list.
    sprites.assign(static_cast<size_t>(std::max(frameMax, 0)), nullptr);
    const std::string marker = "{0}";
    for (int32_t i = 0; i < frameMax; ++i) {
        std::string name = spriteName;
        // Page numbers start at 1: "page_{0}" gives "page_1" for i = 0. A name without the marker
        // gives the same sprite for every page.
        if (const auto at = name.find(marker); at != std::string::npos)
            name.replace(at, marker.size(), std::to_string(i + 1));
        if (m_atlas) sprites[static_cast<size_t>(i)] = m_atlas->Get(name);
    }
    // A UI image without a sprite would draw a plain panel; until the book turns it shows the first page.
    if (auto* picture = uiImage.get(); picture && !picture->sprite && !sprites.empty())
        picture->sprite = sprites.front();
}

void ImageAnimation::OnEnable() {
    frame = 0;
    index = 1;
}

void ImageAnimation::Update() {
    // A one-shot animation rests on its last frame.
    if (!loop && index > frameMax) return;
    frame += 1;
    // With spritePerFrame 6, the sixth update after enabling shows page 1 and the twelfth page 2.
    if (frame < spritePerFrame || !m_atlas) return;
    const auto shown = static_cast<size_t>(index - 1);
    if (shown < sprites.size()) {
        if (auto* renderer = image.get()) renderer->sprite = sprites[shown];
        if (auto* picture = uiImage.get()) picture->sprite = sprites[shown];
    }
    frame = 0;
    index += 1;
    if (index > frameMax) {
        if (loop) index = 1;
        // The object is switched off, not destroyed, so enabling it again replays the book; this
        // also ends a looping one after its first round.
        if (destroyOnEnd) gameObject().SetActive(false);
    }
}

void ImageAnimation::SetAtlas(const std::string& name) {
    auto* atlases = AtlasManager::instance();
    if (!atlases) return;
    auto atlas = atlases->GetAtlas(name, false);
    const bool changed = atlas != m_atlas;
    m_atlas = std::move(atlas);
    // A stopped book shows its pages too, so the frames load now rather than waiting for a first frame.
    if (changed) LoadFrames();
}

void ImageAnimation::ReleaseAtlas() {
    if (!m_atlas) return;
    for (const auto& frame : sprites) {
        // A sprite that is not one of this book's frames stays on display.
        if (auto* renderer = image.get(); renderer && renderer->sprite == frame) renderer->sprite = nullptr;
        if (auto* picture = uiImage.get(); picture && picture->sprite == frame) picture->sprite = nullptr;
    }
    sprites.clear();
    m_atlas.reset();
}

}  // namespace pimoly
