/*
 * Keeps one image of a horizontal list selected and eases the list until that image is centred.
 * Start measures the list and sizes the distance arrays, so the image list must not grow
 * afterwards. Each frame the image nearest the centre marker gives the selected index; a change of
 * index informs the shop, plays a sound and starts the scale tweens. The same index sets the panel
 * position to ease towards once no drag holds it.
 */
#include "screens/ScrollRectSnap.h"

#include <algorithm>
#include <cmath>

#include "game/GameController.h"
#include "platform/World.h"
#include "platform/animation/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"
#include "resources/SoundManager.h"
#include "screens/UI_Shop.h"

namespace pimoly {

namespace {

// The opening position assumes the images stand this far apart.
constexpr float kLayoutSpacing = 280.0f;

engine::RectTransform* RectOf(const engine::Ref<engine::Image>& image) {
    auto* graphic = image.get();
    return graphic ? graphic->gameObject().GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

void ScrollRectSnap::PlacePanelOnStartImage() {
    // The first image needs no shift and each later one moves the panel left by one spacing: start
    // number 3 gives 280 - 840 = -560.
    if (auto* rt = panel.get())
        rt->anchoredPosition = {kLayoutSpacing - static_cast<float>(startImageNum) * kLayoutSpacing, 0.0f};
}

void ScrollRectSnap::OnEnable() {
    if (auto* gc = GameController::instance()) startImageNum = static_cast<int32_t>(gc->curSkinType) + 1;
    PlacePanelOnStartImage();
}

void ScrollRectSnap::Start() {
    ui_info = gameObject().GetComponentInParent<UI_Shop>();
    imgLength = static_cast<int32_t>(img_characters.size());
    distance.assign(img_characters.size(), 0.0f);
    distReposition.assign(img_characters.size(), 0.0f);
    if (imgLength > 1) {
        auto* first = RectOf(img_characters[0]);
        auto* second = RectOf(img_characters[1]);
        if (first && second)
            imgDistance =
                static_cast<int32_t>(std::fabs(second->anchoredPosition.x - first->anchoredPosition.x));
    }
    if (imgLength > 0) {
        if (auto* first = img_characters[0].get()) {
            first->gameObject().SetLocalScale({kSelectedScale, kSelectedScale, kSelectedScale});
            // Matches prevImageNum, which starts at 0, so a list resting on its first image sees
            // no change and plays no sound.
            prevSelected = first;
        }
    }
    PlacePanelOnStartImage();
}

void ScrollRectSnap::Update() {
    auto* centre = center.get();
    if (!centre || imgLength == 0) return;
    const float centreX = centre->ScreenPosition().x;
    for (size_t i = 0; i < img_characters.size(); ++i) {
        auto* rt = RectOf(img_characters[i]);
        distReposition[i] = rt ? centreX - rt->ScreenPosition().x : 0.0f;
        distance[i] = std::fabs(distReposition[i]);
    }
    const float nearest = *std::min_element(distance.begin(), distance.end());
    // The last index at the smallest distance: halfway between two images goes to the higher one.
    for (size_t i = 0; i < distance.size(); ++i) {
        if (distance[i] == nearest) minImageNum = static_cast<int32_t>(i);
    }

    if (minImageNum != prevImageNum) {
        if (auto* shop = ui_info.get()) shop->SetCharacterInfo();
        if (auto* sound = SoundManager::instance()) sound->PlaySound(SoundPlayer::Sound::TURN);
        for (auto& image : img_characters) {
            // Stops scalings still under way from an earlier change, so that they do not compete
            // with the two started below.
            if (auto* graphic = image.get()) engine::Tween::StopAll(graphic->gameObject());
        }
        curSelected = img_characters[static_cast<size_t>(minImageNum)];
        // Must be read before prevImageNum takes the new index, or the image to shrink would be
        // lost.
        if (prevImageNum >= 0 && prevImageNum < imgLength)
            prevSelected = img_characters[static_cast<size_t>(prevImageNum)];
        prevImageNum = minImageNum;
        const auto grow = [](engine::Image* image, float scale) {
            if (!image) return;
            engine::GameObject& object = image->gameObject();
            engine::Tween::ScaleTo(object, {scale, scale, object.localScale().z}, 0.5f)
                .Ease("easeOutExpo")
                .Loop(engine::LoopType::None, 1)
                .Delay(0.0f);
        };
        grow(curSelected.get(), kSelectedScale);
        grow(prevSelected.get(), 1.0f);
    }

    for (auto& image : img_characters) {
        auto* graphic = image.get();
        // When the list runs past several images quickly, their stopped tweens leave them at a
        // size in between; this puts them back to 1 while the two tweened images are left alone.
        if (!graphic || graphic == curSelected.get() || graphic == prevSelected.get()) continue;
        graphic->gameObject().SetLocalScale({1.0f, 1.0f, 1.0f});
    }

    if (dragging) return;
    if (auto* rt = panel.get()) {
        // With images 280 apart, index 2 gives a target of -560.
        const float target = static_cast<float>(imgDistance) * -static_cast<float>(minImageNum);
        // A frame of 1/60 second covers about 0.42 of the remaining way. From 0.04 seconds on the
        // cap of 1 lands exactly on the target instead of overshooting it.
        const float blend = std::min(world().time().deltaTime() * 25.0f, 1.0f);
        rt->anchoredPosition.x += (target - rt->anchoredPosition.x) * blend;
    }
}

}  // namespace pimoly
