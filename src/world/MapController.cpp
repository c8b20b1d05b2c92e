#include "world/MapController.h"

#include "game/GameData.h"

namespace pimoly {

void MapController::Initialize(MapInitMode mode) {
    curMapmode = mode;
    mapLoopCount = 0;
    scrolled = 0.0f;
    isMirnMode = mode == MapInitMode::mirnBonus;
    isPowerMode = false;
    goldItemsShown = false;
}

void MapController::SetSkin(PlayerSkinType type) {
    int value = static_cast<int>(type);
    if (value > 4) value = 0;
    currentSkinIndex = value;
}

void MapController::UpdateScroll() {
    const GameData* data = GameData::instance();
    const float speed = data ? data->speedValue : 8.0f;
    scrolled += speed * world().time().deltaTime();
}

void MapController::Regenerate(BlockUnit* /*block*/, bool /*isMirn*/) {
    ++regenerations;
}

}  // namespace pimoly
