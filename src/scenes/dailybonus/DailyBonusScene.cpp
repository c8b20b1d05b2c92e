#include "dailybonus/DailyBonusManager.h"
#include "platform/World.h"
#include "scenes/GameScene.h"
#include "scenes/KeptParts.h"
#include "scenes/stage/Stage.h"

namespace scenes {

void BuildDailyBonusScene(engine::World& world) {
    // The run's own map and runner, and no run controller: only the bonus manager moves them.
    BuildKeptParts(world);
    const Stage stage = BuildStage(world);
    BuildController(world, stage, pimoly::GameControllerEnums::GameStatus::DailyBonus);
    world.CreateGameObject("DailyBonusManager")->AddComponent<pimoly::DailyBonusManager>();
}

}  // namespace scenes
