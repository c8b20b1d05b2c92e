#pragma once

#include "core/EnumExpression.h"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace pimoly {
class GameController;
class PlayerController;
}  // namespace pimoly

namespace scenes {

// The main camera over the stage, sky blue behind it.
engine::Camera* BuildCamera(engine::World& world);

// The stage both runs play on: the camera, the world of ground strips and backgrounds, and the runner.
struct Stage {
    engine::Camera* camera;
    pimoly::PlayerController* player;
};
Stage BuildStage(engine::World& world);

// The application controller with its data, fonts and popups, driving a stage from `opening`.
pimoly::GameController* BuildController(engine::World& world, const Stage& stage,
                                        pimoly::GameControllerEnums::GameStatus opening);

}  // namespace scenes
