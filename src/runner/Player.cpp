/*
 * Passes a character's trigger contacts and its animation event on to the runner in parantInfo,
 * and drops them when none is set. The event arrives by name through the message table.
 */
#include "runner/Player.h"

#include "runner/PlayerController.h"

namespace pimoly {

const engine::MessageTable& Player::Messages() const {
    static const engine::MessageTable table = engine::MessageTable::For<Player>({
        {"CallbackAnimation", &Player::CallbackAnimation},
    });
    return table;
}

void Player::OnTriggerEnter2D(engine::Collider2D& other) {
    if (auto* runner = parantInfo.get()) runner->OnCollisionObject(other);
}

void Player::CallbackAnimation() {
    if (auto* runner = parantInfo.get()) runner->CallbackAnimation();
}

}  // namespace pimoly
