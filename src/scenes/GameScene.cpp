#include "scenes/GameScene.h"

#include "dailybonus/DailyBonusManager.h"
#include "game/GameController.h"
#include "game/GameData.h"
#include "game/GameSession.h"
#include "game/IngameManager.h"
#include "game/SceneLoadManager.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "resources/AtlasManager.h"
#include "resources/FontManager.h"
#include "resources/LocaleManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundPlayer.h"
#include "runner/PlayerController.h"
#include "scenes/Autopilot.h"
#include "scenes/dailybonus/DailyBonusScreen.h"
#include "scenes/game/IngameScreen.h"
#include "scenes/game/LogoScreen.h"
#include "scenes/game/MainScreen.h"
#include "scenes/game/ResultScreen.h"
#include "scenes/game/ShopScreen.h"
#include "scenes/stage/RunnerBuilder.h"
#include "scenes/stage/WorldBuilder.h"
#include "screens/PopupController.h"
#include "screens/UI_Ingame.h"
#include "screens/UI_Main.h"
#include "services/AchivementManager.h"
#include "services/AdMobManager.h"
#include "services/FirebaseManager.h"
#include "services/NetworkManager.h"
#include "services/SocialManager.h"
#include "ui/LoadingIndicator.h"
#include "ui/ScreenFade.h"
#include "ui/UIController.h"
#include "world/MainSceneEffect.h"
#include "world/MapController.h"
#include "world/WideScreenFraming.h"

namespace scenes {

using namespace pimoly;
using engine::GameObject;
using engine::World;

namespace {

// Mirn's place in the menu, beside the deck (relative to it), on the grass.
constexpr engine::Vector3 kMenuMirnPosition{3.9f, PlayerController::kRunLandY + kRunnerFeetY, -7.0f};

GameObject* BuildManagerModules(World& world) {
    auto* modules = world.CreateGameObject("ManagerModules");
    // SceneLoadManager first: a second copy of this object destroys itself before the rest wakes.
    modules->AddComponent<SceneLoadManager>();
    modules->AddComponent<GameSession>();
    modules->AddComponent<SoundPlayer>();
    modules->AddComponent<SoundManager>();
    modules->AddComponent<LocaleManager>();
    modules->AddComponent<AchivementManager>();
    modules->AddComponent<FirebaseManager>();
    modules->AddComponent<NetworkManager>();
    modules->AddComponent<SocialManager>();
    return modules;
}

engine::Camera* BuildCamera(World& world) {
    auto* cameraObject = world.CreateGameObject("Main Camera");
    cameraObject->SetTag(engine::Camera::kMainCameraTag);
    // Tall enough, and low enough, to show a band of the ground strips (their top at -3.47) below the runner.
    cameraObject->SetLocalPosition({0, -0.5f, 0});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 4.0f;
    camera->backgroundColor = engine::Color::FromRgba8(120, 200, 245);
    return camera;
}

GameObject* BuildScreen(World& world, GameObject* parent, const char* name) {
    auto* screen = world.CreateGameObject(name, parent);
    screen->SetActive(false);
    return screen;
}

void BuildUi(World& world) {
    auto* root = world.CreateGameObject("UIController");
    auto* ui = root->AddComponent<UIController>();

    auto* logoScreen = BuildScreen(world, root, "UI_Logo");
    BuildLogoScreen(world, *logoScreen);

    auto* mainScreen = BuildScreen(world, root, "UI_Main");
    mainScreen->AddComponent<UI_Main>();
    BuildMainScreen(world, *mainScreen);
    auto* ingameScreen = BuildScreen(world, root, "UI_Ingame");
    ingameScreen->AddComponent<UI_Ingame>();
    BuildIngameScreen(world, *ingameScreen);
    auto* resultScreen = BuildScreen(world, root, "UI_Result");
    BuildResultScreen(world, *resultScreen);
    auto* shopScreen = world.CreateGameObject("UI_Shop", root);
    BuildShopScreen(world, *shopScreen);  // hidden until the shop opens
    ui->obj_shop = shopScreen;
    auto* dailyScreen = BuildScreen(world, root, "UI_DailyBonus");
    BuildDailyBonusScreen(world, *dailyScreen);
    ui->obj_uis = {logoScreen, mainScreen, ingameScreen, resultScreen, dailyScreen};
    ui->obj_loading = BuildLoadingIndicator(world, *root);

    auto* fade = world.CreateGameObject("obj_faceInOut", root);
    auto* fadeAnimation = fade->AddComponent<engine::TimelineAnimation>();
    if (auto clips = engine::LoadTimelineClips("animation/ui/fade"))
        fadeAnimation->AddClips(std::move(*clips));
    fade->AddComponent<ScreenFade>();
    fade->SetActive(false);
    ui->obj_faceInOut = fade;
    ui->obj_sp_FadeEffect = fadeAnimation;
}

// The screen controller kept from an earlier scene, if any.
bool ScreensKept(World& world) {
    GameObject* object = world.FindIncludingInactive("UIController");
    return object && object->kept() && object->GetComponent<UIController>();
}

// What every scene holds of the application's kept parts. A copy of what an earlier scene already keeps
// removes itself; the screens are built only once, since building a copy would rasterise all their art
// for nothing.
void BuildKeptParts(World& world) {
    BuildManagerModules(world);
    world.CreateGameObject("AdMobManager")->AddComponent<AdMobManager>();
    world.CreateGameObject("AtlasManager")->AddComponent<AtlasManager>();
    if (!ScreensKept(world)) BuildUi(world);
}

struct Stage {
    engine::Camera* camera;
    PlayerController* player;
};

// The camera, the world of ground strips and backgrounds, and the runner.
Stage BuildStage(World& world) {
    auto* camera = BuildCamera(world);
    auto* framing = camera->gameObject().AddComponent<WideScreenFraming>();
    auto* background = world.CreateGameObject("background");
    BuildWorld(world, *background);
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

void BuildSplashScene(World& world) {
    BuildCamera(world)->backgroundColor = engine::Color::FromRgba8(255, 255, 255);
    world.CreateGameObject("SplashScene")->AddComponent<SplashScene>();
}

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

void BuildDailyBonusScene(World& world) {
    // The run's own map and runner, and no run controller: only the bonus manager moves them.
    BuildKeptParts(world);
    const Stage stage = BuildStage(world);
    BuildController(world, stage, GameControllerEnums::GameStatus::DailyBonus);
    world.CreateGameObject("DailyBonusManager")->AddComponent<DailyBonusManager>();
}

}  // namespace scenes
