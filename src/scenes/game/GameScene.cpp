#include "scenes/GameScene.h"

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/render/SpriteRenderer.h"
#include "runner/PlayerController.h"
#include "scenes/Autopilot.h"
#include "scenes/KeptParts.h"
#include "scenes/stage/RunnerBuilder.h"
#include "scenes/stage/Stage.h"
#include "screens/UI_Main.h"
#include "world/MainSceneEffect.h"

namespace scenes {

using namespace pimoly;
using engine::GameObject;
using engine::World;

namespace {

// Mirn's place in the menu, beside the deck (relative to it), on the grass.
constexpr engine::Vector3 kMenuMirnPosition{3.9f, PlayerController::kRunLandY + kRunnerFeetY, -7.0f};

// The menu's scenery in front of the ground: the deck Tamo waits on, a little above the run's ground
// level, with Mirn standing by, and the spot the daily bonus button floats above.
MainSceneEffect* BuildMenuScenery(World& world) {
    auto* effectObject = world.CreateGameObject("MainSceneEffect");
    auto* effect = effectObject->AddComponent<MainSceneEffect>();
    auto* wood = world.CreateGameObject("obj_wood", effectObject);
    wood->SetLocalPosition({-3.56f, 0.0f, 0.0f});
    auto* deck = world.CreateGameObject("img_wood", wood);
    deck->SetLocalPosition({0.0f, -3.42f, 0.0f});
    auto* deckRenderer = deck->AddComponent<engine::SpriteRenderer>();
    if (auto effects = engine::Resources::LoadAtlas("atlas/atl_map_effect"))
        deckRenderer->sprite = effects->Get("wood_deck");
    deckRenderer->sortingOrder = 15;
    effect->obj_wood = wood;

    // Mirn waits on the grass beside the deck and goes with it when a run starts.
    auto* mirn = world.CreateGameObject("obj_mirn", wood);
    mirn->SetLocalPosition(kMenuMirnPosition);
    auto* mirnRenderer = mirn->AddComponent<engine::SpriteRenderer>();
    if (auto art = engine::Resources::LoadAtlas("atlas/tamo_mirn"))
        mirnRenderer->SetSprite(art.get(), "walk_0", {0.8f, 0.8f});
    mirnRenderer->sortingOrder = 35;
    auto* mirnAnimator = mirn->AddComponent<engine::Animator>();
    if (auto controller = engine::AnimatorController::Load("animation/tamo/mirn/tamo_mirn"))
        mirnAnimator->SetController(std::move(controller));
    effect->obj_mirn = mirn;
    // Her place is put back whenever the scenery is shown, the first time too.
    effect->origin_mirn_pos = kMenuMirnPosition;

    // A world object the kept menu screen reads; each scene with a menu sets its own.
    auto* tile = world.CreateGameObject("obj_mirntile", effectObject);
    tile->SetPosition({2.5f, -1.6f, 0.0f});
    if (GameObject* menuObject = world.FindIncludingInactive("UIController/UI_Main")) {
        if (auto* menu = menuObject->GetComponent<UI_Main>()) menu->obj_mirntile = tile;
    }
    return effect;
}

}  // namespace

void BuildGameScene(World& world) {
    BuildKeptParts(world);
    const Stage stage = BuildStage(world);
    MainSceneEffect* effect = BuildMenuScenery(world);
    auto* controller = BuildController(world, stage, GameControllerEnums::GameStatus::Logo);
    controller->mainSceneEffect = effect;

    auto* run = world.CreateGameObject("IngameManager")->AddComponent<IngameManager>();
    run->m_player = stage.player;

    world.CreateGameObject("Autopilot")->AddComponent<Autopilot>();
}

}  // namespace scenes
