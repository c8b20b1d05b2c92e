/*
 * Puts the stage together and attaches the controller that drives it. BuildStage makes the camera,
 * the background world and the runner, and returns the camera and the runner's PlayerController as
 * a Stage. BuildController needs that finished Stage, since it copies both pointers into the
 * GameController. BuildCamera can also be used by itself.
 */
#include "scenes/stage/Stage.h"

#include "game/GameController.h"
#include "game/GameData.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "resources/FontManager.h"
#include "runner/PlayerController.h"
#include "scenes/stage/RunnerBuilder.h"
#include "scenes/stage/WorldBuilder.h"
#include "screens/PopupController.h"
#include "world/WideScreenFraming.h"

namespace scenes {

using namespace pimoly;
using engine::GameObject;
using engine::World;

engine::Camera* BuildCamera(World& world) {
    auto* cameraObject = world.CreateGameObject("Main Camera");
    cameraObject->SetTag(engine::Camera::kMainCameraTag);
    // Tall enough, and low enough, to show a band of the ground strips (their top at -3.47) below the runner.
    cameraObject->SetLocalPosition({0, -0.5f, 0});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    // Half the view's height: centred at -0.5 the camera shows -4.5 to 3.5, which leaves about one
    // unit of ground below -3.47.
    camera->orthographicSize = 4.0f;
    camera->backgroundColor = engine::Color::FromRgba8(120, 200, 245);
    return camera;
}

Stage BuildStage(World& world) {
    auto* camera = BuildCamera(world);
    auto* framing = camera->gameObject().AddComponent<WideScreenFraming>();
    auto* background = world.CreateGameObject("background");
    BuildWorld(world, *background);
    // BuildWorld has to run first, because it creates these three children. Renaming one there
    // means renaming it here too, or Find will miss it.
    for (const char* backdrop : {"bg", "obj_mirn_bg", "obj_dash_bg"})
        framing->Follow(background->Find(backdrop));
    return {camera, BuildRunner(world)->GetComponent<PlayerController>()};
}

GameController* BuildController(World& world, const Stage& stage, GameControllerEnums::GameStatus opening) {
    auto* controllerObject = world.CreateGameObject("GameController");
    controllerObject->AddComponent<GameData>();
    controllerObject->AddComponent<FontManager>();
    controllerObject->AddComponent<PopupController>();
    auto* controller = controllerObject->AddComponent<GameController>();
    controller->m_Player = stage.player;
    controller->mainCamera = stage.camera;
    controller->openingStatus = opening;
    return controller;
}

}  // namespace scenes
