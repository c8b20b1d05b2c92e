#pragma once

#include "platform/Object.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace pimoly {

// Builds the shop under its root (a Canvas and the UI_Shop go on the root): the backdrop and "Panel" with
// "grp_coin/txt_coin", "img_title", "btn_exit", "grp_scroll/Scroll_View/Contents" (the four skins 280
// units apart, a ScrollRectSnap on the scroll view and the centre marker) and "grp_button" with "btn_buy"
// and "btn_play". The title, the power line and the buttons pop in on every opening and shrink away on
// "disappear" (SlideMotion); the end of the buttons' closing hides the shop. The root is left hidden.
void BuildShopScreen(engine::World& world, engine::GameObject& shopRoot);

}  // namespace pimoly
