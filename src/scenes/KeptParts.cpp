/*
 * Assembles the manager objects and the screen hierarchy that a scene starts from. BuildKeptParts
 * creates the managers on each call, then asks ScreensKept whether a usable screen controller
 * already exists and runs BuildUi only when none does. BuildUi hangs the screens, the loading
 * indicator and the fade under one root and hands them to its UIController, which is how they are
 * reached afterwards.
 */
#include "scenes/KeptParts.h"

#include "game/GameSession.h"
#include "game/SceneLoadManager.h"
#include "platform/World.h"
#include "platform/animation/TimelineAnimation.h"
#include "resources/AtlasManager.h"
#include "resources/LocaleManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundPlayer.h"
#include "scenes/dailybonus/DailyBonusScreen.h"
#include "scenes/game/IngameScreen.h"
#include "scenes/game/LogoScreen.h"
#include "scenes/game/MainScreen.h"
#include "scenes/game/ResultScreen.h"
#include "scenes/game/ShopScreen.h"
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

namespace scenes {

using namespace pimoly;
using engine::GameObject;
using engine::World;

namespace {

GameObject* BuildManagerModules(World& world) {
    auto* modules = world.CreateGameObject("ManagerModules");
    // SceneLoadManager first: a second copy of this object destroys itself before the rest wakes.
    modules->AddComponent<SceneLoadManager>();
    modules->AddComponent<GameSession>();
    modules->AddComponent<SoundPlayer>();
    modules->AddComponent<SoundManager>();
    modules->AddComponent<LocaleManager>();
    // The client's leaderboard writes its scores as the game writes every distance.
    modules->AddComponent<AchivementManager>()->scoreText = [](int64_t score) {
        // The conversion to double is exact for scores up to 2^53 in magnitude; larger ones may be
        // rounded before formatting.
        return FormatDistance(static_cast<double>(score));
    };
    modules->AddComponent<FirebaseManager>();
    modules->AddComponent<NetworkManager>();
    modules->AddComponent<SocialManager>();
    return modules;
}

// Switches the root off before the caller adds components or children, so a screen is filled in
// while inactive.
GameObject* BuildScreen(World& world, GameObject* parent, const char* name) {
    auto* screen = world.CreateGameObject(name, parent);
    screen->SetActive(false);
    return screen;
}

void BuildUi(World& world) {
    auto* root = world.CreateGameObject("UIController");
    // Must be on the root before the screens are built: BuildIngameScreen looks for it on its
    // parent and, without it, skips setting the score and gauge widgets.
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
    // Made without BuildScreen, so its root is still active while it is filled, and it is held in
    // obj_shop rather than in obj_uis.
    auto* shopScreen = world.CreateGameObject("UI_Shop", root);
    BuildShopScreen(world, *shopScreen);  // hidden until the shop opens
    ui->obj_shop = shopScreen;
    auto* dailyScreen = BuildScreen(world, root, "UI_DailyBonus");
    BuildDailyBonusScreen(world, *dailyScreen);
    ui->obj_uis = {logoScreen, mainScreen, ingameScreen, resultScreen, dailyScreen};
    ui->obj_loading = BuildLoadingIndicator(world, *root);

    auto* fade = world.CreateGameObject("obj_faceInOut", root);
    auto* fadeAnimation = fade->AddComponent<engine::TimelineAnimation>();
    // If the clips fail to load, the fade object is still built and assigned, only with no clips
    // added.
    if (auto clips = engine::LoadTimelineClips("animation/ui/fade"))
        fadeAnimation->AddClips(std::move(*clips));
    fade->AddComponent<ScreenFade>();
    fade->SetActive(false);
    ui->obj_faceInOut = fade;
    ui->obj_sp_FadeEffect = fadeAnimation;
}

// The screen controller kept from an earlier scene, if any.
bool ScreensKept(World& world) {
    // The lookup goes by name, so this string must match the root's name in BuildUi. Finding the
    // object is not enough: it must also be marked as kept and carry the controller, otherwise the
    // screens are built anew.
    GameObject* object = world.FindIncludingInactive("UIController");
    return object && object->kept() && object->GetComponent<UIController>();
}

}  // namespace

void BuildKeptParts(World& world) {
    BuildManagerModules(world);
    world.CreateGameObject("AdMobManager")->AddComponent<AdMobManager>();
    world.CreateGameObject("AtlasManager")->AddComponent<AtlasManager>();
    if (!ScreensKept(world)) BuildUi(world);
}

}  // namespace scenes
