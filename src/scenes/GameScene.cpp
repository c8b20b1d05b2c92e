#include "scenes/GameScene.h"

#include "game/Autopilot.h"
#include "game/GameController.h"
#include "game/GameData.h"
#include "game/IngameManager.h"
#include "game/SceneLoadManager.h"
#include "platform/Resources.h"
#include "platform/World.h"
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
#include "runner/RunnerBuilder.h"
#include "services/AchivementManager.h"
#include "services/AdMobManager.h"
#include "services/FirebaseManager.h"
#include "services/NetworkManager.h"
#include "services/SocialManager.h"
#include "ui/IngameScreenBuilder.h"
#include "ui/LoadingIndicator.h"
#include "ui/MainScreenBuilder.h"
#include "ui/PopupController.h"
#include "ui/ResultScreenBuilder.h"
#include "ui/ScreenFade.h"
#include "ui/ShopScreenBuilder.h"
#include "ui/UIController.h"
#include "ui/UI_Ingame.h"
#include "ui/UI_Main.h"
#include "world/MainSceneEffect.h"
#include "world/MapController.h"
#include "world/WideScreenFraming.h"
#include "world/WorldBuilder.h"

namespace scenes {

using namespace pimoly;
using engine::GameObject;
using engine::World;

namespace {

GameObject* BuildManagerModules(World& world) {
    auto* modules = world.CreateGameObject("ManagerModules");
    // SceneLoadManager first: a second copy of this object destroys itself before the rest wakes.
    modules->AddComponent<SceneLoadManager>();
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
    logoScreen->AddComponent<UI_Logo>();
    auto* logoTitle = world.CreateGameObject("img_logo", logoScreen);
    logoTitle->SetLocalPosition({0, 0.4f, 0});
    // The dark drop under the letters keeps them readable on the white splash.
    auto* logoShadow = world.CreateGameObject("img_logo_shadow", logoTitle);
    logoShadow->SetLocalPosition({0.04f, -0.07f, 0});
    auto* shadow = logoShadow->AddComponent<engine::TextLabel>();
    shadow->SetText("PIMOLY");
    shadow->fontSize = 96;
    shadow->color = engine::Color::FromRgba8(150, 78, 0);
    shadow->sortingOrder = 99;
    auto* title = logoTitle->AddComponent<engine::TextLabel>();
    title->SetText("PIMOLY");
    title->fontSize = 96;
    title->color = engine::Color::FromRgba8(255, 184, 28);
    title->sortingOrder = 100;
    auto* mirn = world.CreateGameObject("img_logo_mirn", logoScreen);
    mirn->SetLocalPosition({0, -0.6f, 0});
    auto* mirnLabel = mirn->AddComponent<engine::TextLabel>();
    mirnLabel->SetText("with Mirn");
    mirnLabel->fontSize = 36;
    mirnLabel->color = engine::Color::FromRgba8(255, 255, 255);
    mirnLabel->sortingOrder = 100;
    auto* logoAnimation = logoScreen->AddComponent<engine::TimelineAnimation>();
    if (auto clips = engine::LoadTimelineClips("animation/ui/logo"))
        logoAnimation->AddClips(std::move(*clips));
    auto* logo = logoScreen->AddComponent<Logo>();
    logo->m_logoMirnTr = mirn;
    logo->m_spFade = logoAnimation;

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

}  // namespace

void BuildSplashScene(World& world) {
    BuildCamera(world)->backgroundColor = engine::Color::FromRgba8(255, 255, 255);
    world.CreateGameObject("SplashScene")->AddComponent<SplashScene>();
}

void BuildGameScene(World& world) {
    BuildManagerModules(world);
    world.CreateGameObject("AdMobManager")->AddComponent<AdMobManager>();
    BuildUi(world);
    auto* camera = BuildCamera(world);
    auto* framing = camera->gameObject().AddComponent<WideScreenFraming>();

    auto* background = world.CreateGameObject("background");
    BuildWorld(world, *background);
    for (const char* backdrop : {"bg", "obj_mirn_bg", "obj_dash_bg"})
        framing->Follow(background->Find(backdrop));

    auto* effectObject = world.CreateGameObject("MainSceneEffect");
    auto* effect = effectObject->AddComponent<MainSceneEffect>();
    // The deck Tamo waits on in the main menu, a little above the run's ground level.
    auto* wood = world.CreateGameObject("obj_wood", effectObject);
    wood->SetLocalPosition({-3.56f, 0.0f, 0.0f});
    auto* deck = world.CreateGameObject("img_wood", wood);
    deck->SetLocalPosition({0.0f, -3.42f, 0.0f});
    auto* deckRenderer = deck->AddComponent<engine::SpriteRenderer>();
    if (auto effects = engine::Resources::LoadAtlas("atlas/atl_map_effect"))
        deckRenderer->sprite = effects->Get("wood_deck");
    deckRenderer->sortingOrder = 15;
    effect->obj_wood = wood;

    auto* player = BuildRunner(world)->GetComponent<PlayerController>();

    auto* controllerObject = world.CreateGameObject("GameController");
    controllerObject->AddComponent<GameData>();
    controllerObject->AddComponent<AtlasManager>();
    controllerObject->AddComponent<FontManager>();
    controllerObject->AddComponent<PopupController>();
    auto* controller = controllerObject->AddComponent<GameController>();
    controller->m_Player = player;
    controller->mainCamera = camera;
    controller->mainSceneEffect = effect;

    auto* run = world.CreateGameObject("IngameManager")->AddComponent<IngameManager>();
    run->m_player = player;

    world.CreateGameObject("Autopilot")->AddComponent<Autopilot>();
}

void BuildDailyBonusScene(World& world) {
    BuildManagerModules(world);
    BuildCamera(world);
}

}  // namespace scenes
