/*
 * Runs the game's top-level state: startup, menu, run, bonus run and result, along with the purse,
 * skins and best score. Awake takes over carried progress or loads it, and Start then opens the
 * scene in the matching status. SetStatus is the hub: it runs the entry steps of the new status,
 * switches the UI and stores currentStatus, which Update reads to decide whether a tap reaches the
 * runner. Button actions clean up the old run first and then go through SetStatus. OnDestroy
 * leaves the progress with GameSession for the next controller.
 */
#include "game/GameController.h"

#include <algorithm>
#include <cmath>

#include "game/GameData.h"
#include "game/GameSession.h"
#include "game/IngameManager.h"
#include "game/SceneLoadManager.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveLoad.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "resources/LocaleManager.h"
#include "resources/SoundManager.h"
#include "runner/PlayerController.h"
#include "services/AchivementManager.h"
#include "services/AdMobManager.h"
#include "services/FirebaseManager.h"
#include "ui/UIController.h"
#include "world/MainSceneEffect.h"
#include "world/MapController.h"

namespace pimoly {

using Sound = SoundPlayer::Sound;
using BGM = SoundPlayer::BGM;
using Player_State = EnumExpression::Player_State;
using Player_AniState = EnumExpression::Player_AniState;
using MapInitMode = EnumExpression::MapInitMode;

namespace {
// Callers test the result for null, so the game goes on silently without a sound manager.
SoundManager* Sounds() {
    return SoundManager::instance();
}
}  // namespace

const engine::MessageTable& GameController::Messages() const {
    // Built on the first call and shared by all controllers. The strings are separate from the
    // method names, so renaming a method does not rename its message.
    static const engine::MessageTable table = engine::MessageTable::For<GameController>({
        {"StartGame", &GameController::StartGame},
        {"Restart", &GameController::Restart},
        {"GoHome", &GameController::GoHome},
    });
    return table;
}

// Can be null when the reference holds no runner, so callers test it at each use.
PlayerController* GameController::player() const {
    return m_Player.get();
}

void GameController::Awake() {
    s_instance = this;
    world().screen().SetTargetFrameRate(60);
    // A scene loaded while the application runs takes up the progress of the one before; only the first
    // controller of the application starts it (services, save file, language, play days).
    if (auto* session = GameSession::instance()) carriedStatus_ = session->HandTo(*this);
    // With carried progress, the load below must not run: it would put the file or the defaults in
    // place of what was just handed over. The resolution is still set for this scene.
    if (carriedStatus_) {
        inputEable = false;
        SetResolution();
        return;
    }
    if (auto* ads = AdMobManager::instance()) ads->Initialize();
    if (auto* analytics = FirebaseManager::instance()) analytics->Initialize();
    if (auto* services = AchivementManager::instance())
        services->Initialize(AchivementManagerEnums::NextProcessType::None);
    // StartGame ignores calls while this is false.
    inputEable = false;
    // The save file, or the first-start defaults; then the language, the play days, the render height.
    if (!SaveLoad::Load()) InitGameData();
    CheckSystemInfo();
    // Needs the record loaded above, and comes after the achievement service is started because it
    // may report progress.
    CheckPlayData();
    SetResolution();
}

void GameController::InitGameData() {
    m_myCoin = SafeInt(0);
    isBGMSound = true;
    isEffectSound = true;
    curSkinType = PlayerSkinType::Normal;
    m_bestScore = SafeDouble(0.0);
    // A stamp one day back falls on an earlier date, so EvaluateDailyBonus offers the bonus at
    // once on a first start.
    lastBonusPlayTime = world().clock().Now().AddDays(-1.0);
    m_bestblockIndex = SafeInt(0);
    OrderedTable<bool> owned;
    // These keys must match what LowerCaseName gives for a skin type, since PurchaseSkin writes to
    // the same table. "normal" is owned from the start, so GetPurchaseSkinCount begins at 1.
    owned.Set("normal", true);
    owned.Set("dino", false);
    owned.Set("fox", false);
    owned.Set("tiger", false);
    purchaseInfo = std::move(owned);
    // Unlike the other fields, an existing reward table is kept.
    if (!rewardInfo) rewardInfo = OrderedTable<int32_t>();
    BonusFirstPlay = true;
}

void GameController::CheckSystemInfo() {
    // Without a device service the tag is "en". Tags are matched by their start, so "ko-KR" gives
    // KO; "zh-Hant-TW" gives CHT through its region or script part, while "zh-CN" falls through to
    // EN.
    const std::string tag =
        engine::Services::device() ? engine::Services::device()->PreferredLanguage() : "en";
    auto starts = [&](std::string_view prefix) { return tag.rfind(prefix, 0) == 0; };
    if (starts("ja")) {
        myLanguageType = LanguageType::JA;
    } else if (starts("ko")) {
        myLanguageType = LanguageType::KO;
    } else if (starts("zh") &&
               (tag.find("TW") != std::string::npos || tag.find("HK") != std::string::npos ||
                tag.find("MO") != std::string::npos || tag.find("Hant") != std::string::npos)) {
        myLanguageType = LanguageType::CHT;
    } else {
        // Simplified Chinese and every other language read English.
        myLanguageType = LanguageType::EN;
    }
    // The texts load only after the language is settled.
    if (auto* locale = LocaleManager::instance()) locale->LoadData(myLanguageType);
}

void GameController::CheckPlayData() {
    SaveData& record = SaveLoad::data();
    const int64_t now = world().clock().Now().ToFileTimeUtc();
    if (record.lastPlay == 0) {
        record.continueDay = 0;  // first start
        return;
    }
    // Both instants as file times (UTC ticks), so a change of time zone does not count as days.
    const double days = static_cast<double>(now - record.lastPlay) / (10'000'000.0 * 86400.0);
    // Only whole days count: 47 hours is about 1.96 days, truncated to 1, and adds to the streak;
    // 48 hours gives 2 and resets it to 0.
    if (std::trunc(days) < 2.0) {
        record.continueDay = SaveFields::continueDay.Add(record.continueDay, 1);
        if (record.continueDay >= 10) {
            if (auto* services = AchivementManager::instance()) {
                services->ReportProgressAchivement(EnumExpression::AchivementType::pimoly_mania, 100.0);
            }
        }
    } else {
        record.continueDay = 0;
    }
}

void GameController::SetResolution() {
    engine::Screen& screen = world().screen();
    // The height is fixed at 640 and the width follows the window's shape: 1080 by 1920 becomes
    // 360 by 640. Multiplying first matters in integer arithmetic, as 1080 / 1920 alone would be
    // 0. The window height must not be zero.
    const int width = screen.windowWidth() * 640 / screen.windowHeight();
    screen.SetResolution(width, 640);
    // On a phone this is also full screen; a desktop window keeps the mode the player chose (F11).
}

void GameController::Start() {
    // Relies on Awake having set carriedStatus_; openingStatus counts only when nothing was
    // carried over.
    OpenScene(carriedStatus_.value_or(openingStatus));
    retryCnt = 1;
}

void GameController::OpenScene(GameStatus status) {
    if (status == GameStatus::Logo) {
        // Logo has no entry steps, so this only requests an ad, shows the UI and stores the
        // status.
        SetStatus(GameStatus::Logo, false);
        return;
    }
    if (status == GameStatus::DailyBonus) {
        // The period and the stamp were settled by the scene that started the run; this scene holds the
        // run's own map and runner.
        currentStatus = GameStatus::DailyBonus;
        // Called directly because SetStatus would run EnterDailyBonus, which stamps the time and
        // loads the bonus scene again.
        PrepareDailyBonusRun();
        if (auto* ui = UIController::instance()) ui->SetActiveByStatus(GameStatus::DailyBonus);
        return;
    }
    // A scene that hands over the menu entered it already (the bonus run's way back, a refresh): its
    // music and the rolling sound play on in the kept sound manager, and this scene only sets its own
    // world up for the menu.
    menuSoundsPlaying_ = carriedStatus_ == GameStatus::Main;
    // Any status other than Logo and DailyBonus lands here, so a carried Ingame or Result also
    // opens the menu.
    SetStatus(GameStatus::Main, false);
    // Cleared right away so that a later return to the menu within this scene starts the music
    // again.
    menuSoundsPlaying_ = false;
    // The kept menu lays itself out again against this scene's world (the runner under the shield offer,
    // the bonus button above its spot).
    if (auto* ui = UIController::instance()) ui->RefreshCurrentUI();
}

// Turns a press into a message to the runner. The logo, result and shop screens take no such
// presses.
void GameController::Update() {
    if (currentStatus == GameStatus::Logo || currentStatus == GameStatus::Result ||
        currentStatus == GameStatus::Shop) {
        return;
    }
    const auto& input = world().input();
    const bool pressed = input.GetMouseButtonDown(0) || input.GetKeyDown(engine::Key::Space);
    // The pointer test covers the Space key as well: with the pointer over a UI element, Space
    // does not reach the runner.
    if (pressed && !input.IsPointerOverUi()) {
        if (auto* p = player()) p->gameObject().SendMessage("OnTouchEvent");
    }
}

void GameController::OnDestroy() {
    // The counterpart of HandTo in Awake: what is kept here is what the next scene's controller
    // can take up.
    if (auto* session = GameSession::instance()) session->Keep(*this);
}

void GameController::OnApplicationPause(bool paused) {
    // A phone ends a backgrounded app without a quit, so going to the background is a save point too.
    if (paused) SaveLoad::Save(false);
}

void GameController::OnApplicationQuit() {
    SaveLoad::Save(false);
}

// There is no test for the current status, so entering the same one again repeats its entry steps;
// Restart relies on this to go from Ingame to Ingame. With ignoreUIset the final UI switch is
// skipped, but UI calls inside the entry steps still happen.
void GameController::SetStatus(GameStatus newStatus, bool ignoreUIset) {
    if (auto* ads = AdMobManager::instance()) ads->RequestRewardBasedVideo();
    switch (newStatus) {
        case GameStatus::Main:
            EnterMain();
            break;
        case GameStatus::Ingame:
            EnterIngame();
            break;
        case GameStatus::DailyBonus:
            EnterDailyBonus();
            break;
        case GameStatus::Result:
            EnterResult();
            break;
        default:
            break;
    }
    if (!ignoreUIset) {
        if (auto* ui = UIController::instance()) ui->SetActiveByStatus(newStatus);
    }
    // Stored last, so the entry steps and the UI switch run while currentStatus still holds the
    // old status.
    currentStatus = newStatus;
}

void GameController::EnterMain() {
    if (auto* ui = UIController::instance())
        ui->SetAnimationTrigger(UIControllerEnums::MainAnimationType::MainDefault);
    isNewRecord = false;
    // Only shows the bubble. SetEquipShield(true) would take the price from the purse a second
    // time.
    if (isEquipShield) OnOffBubble(true);
    if (auto* effect = mainSceneEffect.get()) {
        // An effect that is already active is set back by Initialize; an inactive one is only
        // switched on.
        if (effect->gameObject().activeSelf()) {
            effect->Initialize();
        } else {
            effect->gameObject().SetActive(true);
        }
    }
    // Puts back the default speed, so a change made during a run does not last into the menu.
    if (auto* data = GameData::instance()) data->moveXspeed = GameData::Defaults::moveXspeed;
    // Setting the same skin again is not idle: it also chooses mBgmType and passes the skin to
    // this scene's map before the map is laid out.
    SetSkin(curSkinType);
    if (auto* map = MapController::instance()) map->Initialize(MapInitMode::main);
    if (auto* p = player()) {
        if (!p->gameObject().activeSelf()) p->gameObject().SetActive(true);
        // Only the height changes; the runner keeps its x, which SetPositionByResolution may have
        // set.
        p->SetPosition(p->gameObject().localPosition().x, PlayerController::kMenuLandY);
        p->SetLandYPosition(PlayerController::kMenuLandY);
        p->SetStatus(Player_State::WALK);
        p->SetAniStatus(Player_AniState::WALK, true);
        p->SetMirnMode(false);
    }
    isRestart = false;
    retryCnt = 1;
    // The flag is set only while OpenScene takes over a menu whose sounds are already playing;
    // starting them here would break into them.
    if (auto* s = Sounds(); s && !menuSoundsPlaying_) {
        s->PlayBGMSound(BGM::LOBBY_BGM, true);
        s->PlaySound(Sound::ROLL, true);
    }
}

// Also runs for a restart, so whatever a run changes and the next must not inherit is reset here:
// difficulty, spider bonus, pause, record flag and the one retry.
void GameController::EnterIngame() {
    playIntegrity.Reset();
    if (auto* ui = UIController::instance()) ui->SetActiveByType(UIControllerEnums::UIType::UI_Ingame);
    if (auto* s = Sounds()) {
        s->PlaySound(Sound::GAMESTART);
        // mBgmType was chosen by SetSkin, so the music follows the skin worn.
        s->PlayBGMSound(mBgmType, true);
    }
    isPlayedMirnIngame = false;
    if (auto* p = player()) {
        p->SetJumpMaxYPosition(PlayerController::kFirstJumpMaxY);
        p->SetLandYPosition(PlayerController::kRunLandY);
    }
    if (auto* run = IngameManager::instance()) {
        run->difficultyLevel = 1;
        run->spiderRateBonus = 0;
        run->SetPause(false);
        run->isNewRecord = false;
    }
    retryCnt = 1;
    // The map is laid out before the run's state changes to Ingame_normal.
    if (auto* map = MapController::instance()) map->Initialize(MapInitMode::ingame_normal);
    if (auto* run = IngameManager::instance()) run->SetStatus(EnumExpression::IngameStateType::Ingame_normal);
}

void GameController::EnterDailyBonus() {
    // The bonus is used up here, before the scene load, so the session carries the new stamp over
    // and the bonus scene need not write it.
    BonusFirstPlay = false;
    lastBonusPlayTime = world().clock().Now();
    PrepareDailyBonusRun();
    if (auto* analytics = FirebaseManager::instance()) {
        analytics->AnalyticsAddEvent(FirebaseManager::SceneViewType::DAILY_MIRN,
                                     FirebaseManager::EventType::none);
    }
    if (auto* loader = SceneLoadManager::instance()) {
        // The callback captures nothing and looks the UI up when it runs, so it does not depend on
        // this controller still being alive.
        loader->LoadSceneAsync("dailyBonus", [] {
            if (auto* ui = UIController::instance())
                ui->SetFadeInOut(UIControllerEnums::FadeType::FadeOut, nullptr, true);
        });
    }
}

// Shared by EnterDailyBonus, before the scene load, and OpenScene, after it. It touches neither
// the stamp nor the scene, so running it in both places is harmless to them.
void GameController::PrepareDailyBonusRun() {
    if (auto* effect = mainSceneEffect.get()) effect->gameObject().SetActive(false);
    if (auto* map = MapController::instance()) map->Initialize(MapInitMode::mirnBonus);
    if (auto* p = player()) {
        p->SetPosition(p->gameObject().localPosition().x, PlayerController::kRunStartY);
        p->SetJumpMaxYPosition(PlayerController::kJumpMaxAfterLanding);
        p->SetLandYPosition(PlayerController::kRunLandY);
        p->SetMirnMode(true);
        p->SetStatus(Player_State::WALK);
    }
}

// Runs once the score is final. The shield is taken off here, so it lasts for one run at most and
// the next must be paid for.
void GameController::EnterResult() {
    isNewRecord = CheckRecordBestScore();
    SetEquipShield(false);
}

void GameController::AddMyCoin(int32_t addValue) {
    // The sum is made on the plain number by the save field's own Add, then masked again with a
    // new SafeInt.
    m_myCoin = SafeInt(SaveFields::curGold.Add(curMyCoin(), addValue));
    // Tested after the addition, so the coins that bring the purse to exactly 1000 already count.
    // It is reported on each later addition too while the purse holds that much.
    if (curMyCoin() >= 1000) {
        if (auto* services = AchivementManager::instance()) {
            services->ReportProgressAchivement(EnumExpression::AchivementType::rich_rich, 100.0);
        }
    }
}

// Not just a test: on a record it also stores the new best score and the block where the run
// ended.
bool GameController::CheckRecordBestScore() {
    auto* run = IngameManager::instance();
    // A score past what the best can hold counts as the most it holds, so the top is a record only once.
    const double score = std::min(run ? run->GetCurrentScore() : 0.0, SaveFields::bestScore.max);
    // Compares whole points, and a tie is no record: 120.9 does not beat 120.2, but 121.0 beats
    // 120.9.
    if (std::trunc(bestScore()) >= std::trunc(score)) return false;
    SetBestblockIndex(run ? run->deadBlockID() : 0);
    SetBestScore(score);
    return true;
}

bool GameController::PurchaseSkin(PlayerSkinType type) {
    auto* data = GameData::instance();
    const int32_t price = data ? data->purchaseValue : GameData::Defaults::purchaseValue;
    // Leaves before anything is changed or logged, so a failed purchase has no effect.
    if (curMyCoin() < price) return false;
    if (auto* analytics = FirebaseManager::instance()) {
        using E = FirebaseManager::EventType;
        const auto shop = FirebaseManager::SceneViewType::SHOP;
        if (type == PlayerSkinType::Tiger) analytics->AnalyticsAddEvent(shop, E::shop_white_buy);
        if (type == PlayerSkinType::Fox) analytics->AnalyticsAddEvent(shop, E::shop_fox_buy);
        if (type == PlayerSkinType::Dino) analytics->AnalyticsAddEvent(shop, E::shop_dino_buy);
    }
    m_myCoin = SafeInt(SaveFields::curGold.Add(curMyCoin(), -price));
    if (!purchaseInfo) purchaseInfo = OrderedTable<bool>();
    // Marks the skin as owned without putting it on; SetSkin does that. The save follows at once,
    // so the payment and the skin reach the file together.
    purchaseInfo->Set(LowerCaseName(type), true);
    SaveLoad::Save(false);
    return true;
}

// Counts only entries set to true, since locked skins are listed as false. "normal" is included;
// without a table the count is 0.
int GameController::GetPurchaseSkinCount() const {
    if (!purchaseInfo) return 0;
    int count = 0;
    for (const auto& [key, owned] : *purchaseInfo) count += owned ? 1 : 0;
    return count;
}

// Only equipping costs coins. Taking the shield off is free and can be repeated, which is why the
// run actions call it without testing isEquipShield.
void GameController::SetEquipShield(bool isEquip) {
    if (isEquip) {
        auto* data = GameData::instance();
        // The main menu offers the shield only to a purse that holds its price; the purse never goes below 0.
        m_myCoin = SafeInt(SaveFields::curGold.Add(
            curMyCoin(), -(data ? data->shield_coin : GameData::Defaults::shield_coin)));
    }
    OnOffBubble(isEquip);
    isEquipShield = isEquip;
}

void GameController::DropSessionState() {
    SetEquipShield(false);
    // Must come before the check: CheckDailyBonusTime can set this flag but does not clear it. It
    // is called here for that effect, and its result is not used.
    BonusFirstPlay = false;
    CheckDailyBonusTime();
}

// Changes only what is shown on the runner; isEquipShield stays as it is.
void GameController::OnOffBubble(bool isOn) {
    if (auto* p = player()) p->ShowShield(isOn);
}

void GameController::StartGame() {
    if (!inputEable) return;
    // The press that starts the game also goes to the runner as a touch, the same message Update
    // sends.
    if (auto* p = player()) p->gameObject().SendMessage("OnTouchEvent");
    if (auto* effect = mainSceneEffect.get()) effect->StartIngame();
    SetStatus(GameStatus::Ingame, false);
}

// Continues the current run, so it does not go through SetStatus, which would reset the map and
// difficulty. retryCnt is 1 at the start of a run, so using the chance brings it to 0.
void GameController::OneMore() {
    if (auto* run = IngameManager::instance()) run->SetTimeScale(1.0f);
    SetEquipShield(false);
    if (auto* p = player()) p->OneMoreChance();
    if (auto* run = IngameManager::instance()) run->SetPause(false);
    retryCnt -= 1;
}

void GameController::Restart() {
    if (auto* run = IngameManager::instance()) run->SetTimeScale(1.0f);
    SetEquipShield(false);
    // The old run is cleared before SetStatus, whose entry steps then set up the map and state of
    // the new one.
    if (auto* run = IngameManager::instance()) run->Restart();
    if (auto* s = Sounds()) s->PlayBGMSound(mBgmType, true);
    SetStatus(GameStatus::Ingame, false);
    // Memory is reference counted and freed as it goes; nothing to collect.
}

void GameController::GoHome() {
    // Must come before SetStatus: EnterMain shows the bubble again if isEquipShield is still true.
    SetEquipShield(false);
    if (auto* run = IngameManager::instance()) run->Initialize();
    SetStatus(GameStatus::Main, false);
}

void GameController::GoDailyBonus() {
    if (auto* analytics = FirebaseManager::instance()) {
        analytics->AnalyticsAddEvent(FirebaseManager::SceneViewType::HOME,
                                     FirebaseManager::EventType::home_sdaily_ad);
    }
    if (auto* ui = UIController::instance()) {
        // The fade ends later, when this controller may be gone, so the callback holds a Ref and
        // tests it instead of keeping a plain pointer. The status changes only from that callback,
        // so without a UI the bonus does not start.
        engine::Ref<GameController> self(this);
        ui->SetFadeInOut(
            UIControllerEnums::FadeType::FadeIn,
            [self] {
                if (auto* gc = self.get()) gc->SetStatus(GameStatus::DailyBonus, false);
            },
            false);
    }
}

void GameController::Reset() {
    if (auto* p = player()) p->gameObject().SendMessage("Reset");
}

void GameController::SetSkin(PlayerSkinType type) {
    curSkinType = type;
    if (auto* p = player()) p->SetSkin(type);
    // Dino and Tiger share the second track and the other skins use the first. This only stores
    // the choice; EnterIngame and Restart play it.
    mBgmType = (type == PlayerSkinType::Dino || type == PlayerSkinType::Tiger) ? BGM::INGAME_2_BGM
                                                                               : BGM::INGAME_1_BGM;
    if (auto* map = MapController::instance()) map->SetSkin(type);
}

// Changes nothing, so it can be asked at any time. The first matching case decides, and firstPlay
// is true only when a new day or more than 24 hours has begun since the last play.
GameController::DailyBonusState GameController::EvaluateDailyBonus() const {
    const engine::DateTime now = world().clock().Now();
    // A stamp equal to or later than the present, as after the clock is set back, gives no bonus.
    if (!(lastBonusPlayTime < now)) return {false, false};
    if ((now - lastBonusPlayTime).TotalHours() > 24.0) return {true, true};
    // The date decides, not the hours: last played at 23:50, the bonus is a first play again at
    // 00:10.
    if (lastBonusPlayTime.Date() < now.Date()) return {true, true};
    auto* data = GameData::instance();
    const double regenHours = data ? data->dailyBonusRegenTime : GameData::Defaults::dailyBonusRegenTime;
    const double remaining = (lastBonusPlayTime.AddHours(regenHours) - now).TotalSeconds();
    // On the same day, the bonus returns once the regeneration time has passed, but not as a first
    // play. With a time of 4 hours and a play at 09:00, that is from 13:00.
    if (remaining <= 0.0) return {true, false};
    return {remaining >= REGENTIME_SECONDS, false};
}

bool GameController::CheckDailyBonusTime() {
    const DailyBonusState state = EvaluateDailyBonus();
    // Only ever raises the flag; a false result leaves an earlier true in place until
    // EnterDailyBonus or DropSessionState clears it.
    if (state.firstPlay) BonusFirstPlay = true;
    return state.available;
}

engine::Rect GameController::RectTransformToScreenSpace(const engine::GameObject& rectTransform) const {
    // The element's rectangle in the world the camera sees, so the runner can stand under it.
    const auto* rt = rectTransform.GetComponent<engine::RectTransform>();
    const engine::Camera* camera = mainCamera.get();
    const engine::Vector3 p = rectTransform.position();
    // Without a rectangle or a camera the result is an empty rectangle at the object's own
    // position, so its centre is still usable.
    if (!rt || !camera) return {p.x, p.y, 0.0f, 0.0f};
    const engine::Rect screen = rt->ScreenRect();
    // Screen y grows downwards and world y upwards, so the low world corner comes from the bottom
    // edge. A rectangle at (100, 50) sized 200 by 40 gives low from (100, 90) and high from (300,
    // 50).
    const engine::Vector3 low = camera->ScreenToWorldPoint({screen.x, screen.y + screen.height, 0.0f});
    const engine::Vector3 high = camera->ScreenToWorldPoint({screen.x + screen.width, screen.y, 0.0f});
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

void GameController::SetPositionByResolution(const engine::GameObject& rectTransform) {
    const engine::Rect r = RectTransformToScreenSpace(rectTransform);
    // The middle of the element in world units. With x = -1 and width 2 it is 0, which puts the
    // wood at 0 and the runner at 0.82; both keep their y and z.
    const float c = r.x + r.width * 0.5f;
    if (auto* p = player()) {
        auto local = p->gameObject().localPosition();
        p->gameObject().SetLocalPosition({c + 0.82f, local.y, local.z});
    }
    if (auto* effect = mainSceneEffect.get()) {
        if (auto* wood = effect->obj_wood.get()) {
            auto local = wood->localPosition();
            wood->SetLocalPosition({c, local.y, local.z});
        }
    }
}

engine::Vector2 GameController::WorldToViewportPoint(engine::Vector3 worldPos) const {
    const engine::Camera* camera = mainCamera.get();
    // Without a camera the result is (0, 0), which a caller cannot tell from a real point there.
    if (!camera) return {};
    const engine::Vector3 v = camera->WorldToViewportPoint(worldPos);
    return {v.x, v.y};
}

}  // namespace pimoly
