/*
 * Moves a layer left by speed units per second, except on the result and logo screens or while
 * movaleAtMain is off.
 */
#include "world/CloudScroll.h"

#include "game/GameController.h"

namespace pimoly {

using GameStatus = GameControllerEnums::GameStatus;

void CloudScroll::UpdateScroll() {
    auto* gc = GameController::instance();
    const GameStatus status = gc ? gc->GetStatus() : GameStatus::Main;
    if (status == GameStatus::Result || status == GameStatus::Logo || !movaleAtMain) return;
    engine::GameObject& self = gameObject();
    engine::Vector3 p = self.localPosition();
    p.x -= speed * world().time().smoothDeltaTime();
    // The overshoot is dropped: -11.40 becomes exactly 11.36.
    if (p.x <= -kWrapX) p.x = kWrapX;
    self.SetLocalPosition(p);
}

}  // namespace pimoly
