/*
 * Builds the splash world: the stage's main camera with its sky blue swapped for white, and one
 * object carrying SplashScene.
 */
#include "game/SceneLoadManager.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "scenes/GameScene.h"
#include "scenes/stage/Stage.h"

namespace scenes {

void BuildSplashScene(engine::World& world) {
    BuildCamera(world)->backgroundColor = engine::Color::FromRgba8(255, 255, 255);
    world.CreateGameObject("SplashScene")->AddComponent<pimoly::SplashScene>();
}

}  // namespace scenes
