#pragma once

#include "platform/Object.h"

namespace engine {
class Animator;
class GameObject;
class World;
}  // namespace engine

namespace pimoly {

// Gives a shop element the motion of its animator's state: it pops in on "appear", stands on "idle" and
// shrinks away on "disappear". The animator keeps the timing and the keyframe events; this draws them.
class ShopPopMotion : public engine::Component {
  public:
    void LateUpdate() override;
    engine::Ref<engine::Animator> animator;
};

// Builds the shop under its root (a Canvas and the UI_Shop go on the root): the backdrop and "Panel" with
// "grp_coin/txt_coin", "img_title", "btn_exit", "grp_scroll/Scroll_View/Contents" (the four skins 280
// units apart, a ScrollRectSnap on the scroll view and the centre marker) and "grp_button" with "btn_buy"
// and "btn_play". The title and the buttons carry animators whose "disappear" ends the shop. The root is
// left hidden.
void BuildShopScreen(engine::World& world, engine::GameObject& shopRoot);

}  // namespace pimoly
