#pragma once

#include <cstdint>
#include <vector>

#include "platform/Object.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace pimoly {

class UI_Shop;

// The shop's carousel: finds the skin image nearest the centre marker every frame, enlarges it, tells
// the shop when it changes, and, while the player is not dragging, eases the content panel until that
// image stands at the centre.
class ScrollRectSnap : public engine::Component {
  public:
    static constexpr float kSelectedScale = 2.15f;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Bound to the scroll view's drag events: snapping waits while a finger holds the list.
    void StartDrag() { dragging = true; }
    void EndDrag() { dragging = false; }

    engine::Ref<UI_Shop> ui_info;
    engine::Ref<engine::RectTransform> panel;
    // The skin images in skin order.
    std::vector<engine::Ref<engine::Image>> img_characters;
    engine::Ref<engine::RectTransform> center;
    // 1-based: the skin the list opens on.
    int32_t startImageNum = 1;
    std::vector<float> distance;
    std::vector<float> distReposition;
    bool dragging = false;
    int32_t imgDistance = 0;
    int32_t minImageNum = 0;
    int32_t prevImageNum = 0;
    int32_t imgLength = 0;
    engine::Ref<engine::Image> curSelected;
    engine::Ref<engine::Image> prevSelected;

  private:
    void PlacePanelOnStartImage();
};

}  // namespace pimoly
