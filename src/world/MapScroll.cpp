/*
 * Moves one ground strip left by speed times frame time while a run or the daily bonus is on, and
 * puts it back behind the others once it reaches the limit.
 */
#include "world/MapScroll.h"

#include "game/GameController.h"
#include "game/GameData.h"
#include "world/MapController.h"
#include "world/MapPreset.h"

namespace pimoly {

using GameStatus = GameControllerEnums::GameStatus;

void MapScroll::Start() {
    const MapPreset* preset = mPreset.get();
    if (!preset) return;
    tileLength = static_cast<float>(preset->tileCount);
    // With 12 blocks of 1.04 the jump comes to 37.44 - 0.1 = 37.34.
    blockSize = preset->blockSize;
    // The ring holds three strips; 0.1 of overlap hides the seam.
    reposition = blockSize * tileLength * 3.0f - 0.1f;
}

void MapScroll::UpdateScroll() {
    auto* gc = GameController::instance();
    const GameStatus status = gc ? gc->GetStatus() : GameStatus::Main;
    if (status == GameStatus::Ingame || status == GameStatus::DailyBonus) MoveScroll();
}

void MapScroll::MoveScroll() {
    const GameData* data = GameData::instance();
    const float speed = data ? data->speedValue : GameData::Defaults::speedValue;
    engine::GameObject& self = gameObject();
    engine::Vector3 p = self.localPosition();
    float x = p.x - speed * world().time().deltaTime();
    if (x <= range) {
        if (auto* map = MapController::instance()) {
            if (auto* preset = mPreset.get()) map->AddLoopCount(*preset);
        }
        // Adding the jump, not setting a fixed place, keeps the overshoot: -13.6 goes to 23.74, so
        // the strips stay evenly spaced at any frame rate.
        x += reposition;
    }
    self.SetLocalPosition({x, p.y, p.z});
}

}  // namespace pimoly
