/*
 * Slides the wood object left at the run's speed after StartIngame has set the flag, which
 * Initialize clears on each enabling.
 */
#include "world/MainSceneEffect.h"

#include <algorithm>

#include "game/GameData.h"

namespace pimoly {

void MainSceneEffect::Start() {
    if (auto* wood = obj_wood.get()) origin_wood_pos = wood->localPosition().x;
    if (auto* mirn = obj_mirn.get()) origin_mirn_pos = mirn->localPosition();
}

void MainSceneEffect::Initialize() {
    isStartEffect = false;
    if (auto* wood = obj_wood.get()) {
        if (!wood->activeSelf()) wood->SetActive(true);
    }
    if (auto* mirn = obj_mirn.get()) mirn->SetLocalPosition(origin_mirn_pos);
}

void MainSceneEffect::UpdateScroll() {
    if (!isStartEffect) return;
    engine::GameObject* wood = obj_wood.get();
    if (!wood) return;
    const GameData* data = GameData::instance();
    const float speed = data ? data->speedValue : GameData::Defaults::speedValue;
    engine::Vector3 p = wood->localPosition();
    // The step is clamped at range: with the default -15, a move from -14.9 by 0.2 ends at -15,
    // not -15.1.
    p.x = std::max(range, p.x - speed * world().time().smoothDeltaTime());
    wood->SetLocalPosition(p);
}

}  // namespace pimoly
