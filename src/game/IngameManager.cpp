/*
 * Drives a run from Update: it moves the runner, adds score, scrolls the map and times the Mirn
 * and power modes. Pick-ups go through CheckItem, which may call SetStatus; that undoes the old
 * mode before it starts the new one, and the two ChangeTo states pass through a paused wait in
 * ChangePowerToNormal. The time scale is the shared speed: SpeedUp and the power mode ramp it
 * through ChangeSpeed, and the field speed keeps the value to return to after a mode. Initialize
 * and Restart stop pending sequences before they change the state.
 */
#include "game/IngameManager.h"

#include <algorithm>

#include "game/GameController.h"
#include "game/GameData.h"
#include "resources/SoundManager.h"
#include "runner/PlayerController.h"
#include "ui/RunScreens.h"
#include "ui/UIController.h"
#include "world/ItemUnit.h"
#include "world/MapController.h"

namespace pimoly {

using Sound = SoundPlayer::Sound;
using BGM = SoundPlayer::BGM;
using GameStatus = GameControllerEnums::GameStatus;

namespace {
void PlaySound(Sound sound) {
    if (auto* s = SoundManager::instance()) s->PlaySound(sound);
}
void PlayMusic(BGM bgm) {
    if (auto* s = SoundManager::instance()) s->PlayBGMSound(bgm, true);
}
BGM RunTrack() {
    auto* gc = GameController::instance();
    return gc ? gc->mBgmType : BGM::INGAME_1_BGM;
}
}  // namespace

const engine::MessageTable& IngameManager::Messages() const {
    static const engine::MessageTable table = engine::MessageTable::For<IngameManager>({
        {"Initialize", &IngameManager::Initialize},
        {"Restart", &IngameManager::Restart},
    });
    return table;
}

void IngameManager::Awake() {
    s_instance = this;
    speed = curSpeed;
    // The curSpeed found here is what ResetRun goes back to.
    origin_speed = curSpeed;
    PowercoinTime = SafeFloat(10.0f);
}

void IngameManager::Start() {
    // A player already assigned wins over the controller's.
    if (!m_player) {
        if (auto* gc = GameController::instance()) m_player = gc->m_Player;
    }
}

IngameHud* IngameManager::ui() {
    // Looked up again on later calls while the reference is empty, so callers have to accept null.
    if (!ingameUI) {
        if (auto* controller = UIController::instance()) {
            if (auto* screen = controller->GetUI(GameStatus::Ingame))
                ingameUI = screen->GetComponent<IngameHud>();
        }
    }
    return ingameUI.get();
}

void IngameManager::SetTimeScale(float scale) {
    world().time().SetTimeScale(scale);
    if (auto* gc = GameController::instance()) gc->playIntegrity.OnTimeScaleSet(scale);
}

double IngameManager::ScoreRate() const {
    // With the default 0.09 and 2 this is 0.09 * 2 * 100 = 18. UpdateScore uses the same factors,
    // and the two must change together or the integrity check would measure scores against the
    // wrong rate.
    return static_cast<double>(curSpeed * scoreLerpValue * 100.0f);
}

void IngameManager::Update() {
    auto* gc = GameController::instance();
    const GameStatus status = gc ? gc->GetStatus() : GameStatus::Main;
    if (status == GameStatus::Logo) return;
    IngameHud* screen = ui();
    // The HUD's pause holds the runner's position; isPaused does not, and stops just the steps
    // after it.
    if (!(screen && screen->IsPaused())) {
        if (auto* p = player()) p->UpdatePosition();
    }
    if (isPaused) return;
    if (status == GameStatus::Ingame) UpdateScore();
    if (auto* map = MapController::instance()) map->UpdateScroll();

    // The mode timers count real seconds, so a time scale of 3 does not shorten a mode.
    const float realDelta = world().time().unscaledDeltaTime();
    if (m_status == IngameStateType::Ingame_mirn) {
        checkRunTime += realDelta;
        if (checkRunTime >= timeMaxMirnMode) {
            PlaySound(Sound::GETOBJECT);
            // Comes first because leaving Mirn mode switches it off on the player and the map,
            // before the player is made invincible and the map is regenerated.
            SetStatus(IngameStateType::Ingame_ChangeToNormal);
            checkRunTime = 0.0f;
            auto* data = GameData::instance();
            if (auto* p = player()) {
                p->StartInvincibleMode(data ? data->invincibleTimeMax.GetValue()
                                            : GameData::Defaults::invincibleTimeMax);
                p->ChangeEffect(0.5f, false);
            }
            if (auto* map = MapController::instance()) {
                map->OnOffGoldItem(false);
                map->Regenerate(player() ? player()->currentBlockInfo.get() : nullptr, false);
            }
            if (screen) screen->SetMirnModeGauge(false);
        }
    } else if (m_status == IngameStateType::Ingame_power) {
        checkRunTime += realDelta;
        if (checkRunTime >= timeMaxPowerMoode) SetStatus(IngameStateType::Ingame_ChangeToNormal);
    }
}

void IngameManager::UpdateScore() {
    const auto& time = world().time();
    // The product in single precision, the sum in double, as the score has always been counted.
    const float gained = time.deltaTime() * curSpeed * scoreLerpValue * 100.0f;
    // At the default speed, 0.02 s of game time adds 0.02 * 18 = 0.36 points. The delta is scaled,
    // so a time scale of 2 doubles the gain per real second.
    m_curScore = SafeDouble(m_curScore.GetValue() + static_cast<double>(gained));
    auto* gc = GameController::instance();
    // Fed in the same step as the score, so that the allowed time and the points cover the same
    // frames.
    if (gc) gc->playIntegrity.OnFrame(time.deltaTime(), time.unscaledDeltaTime());
    // This can hold on many frames of one run, so ChageBestScore has to bear repeated calls.
    if (gc && m_curScore.GetValue() > gc->bestScore()) {
        if (auto* screen = ui()) screen->ChageBestScore();
        isNewRecord = true;
    }
}

// Pausing takes effect in any state, but resuming is refused while the player's status is one of
// the two dead ones. That is why Initialize and Restart reset the player before ResetRun resumes.
void IngameManager::SetPause(bool pause) {
    if (!pause) {
        if (auto* p = player()) {
            const auto state = p->GetStatus();
            if (state == EnumExpression::Player_State::DEADBYCOL ||
                state == EnumExpression::Player_State::DEADBYDROP) {
                return;  // a dead runner stays frozen until the continue
            }
        }
    }
    isPaused = pause;
}

void IngameManager::BackupCurrentSpeed() {
    pause_speed = world().time().timeScale();
}

// Needs an earlier BackupCurrentSpeed: pause_speed starts at 0, and applying that would stop game
// time.
void IngameManager::ApplySpeed() {
    SetTimeScale(pause_speed);
}

void IngameManager::SpeedUp() {
    // Both modes put back the speed saved at their start when they end, which would undo a step
    // made now.
    if (m_status == IngameStateType::Ingame_mirn || m_status == IngameStateType::Ingame_power) return;
    StopSequence(speedUpSequence);
    speedUpCount += 1;
    // StartSpeedChange does not clear the elapsed time, and a remainder from a stopped ramp would
    // start the new one part of the way along.
    changeRunTime = 0.0f;
    // The third step aims at 1 + 3 * 0.02 = 1.06; with the default values the cap of 2.0 is
    // reached at step 50.
    const float target = std::min(speedUpMax, 1.0f + static_cast<float>(speedUpCount) * speedUpPercentage);
    StartSpeedChange(target);
}

void IngameManager::StartSpeedChange(float destTime) {
    StopSequence(speedUpSequence);
    speedUpSequence = StartSequence(
        ChangeSpeed(world().time().timeScale(), destTime, timeMaxChangeMode, false), "ChangeSpeed");
}

engine::Sequence IngameManager::ChangeSpeed(float startTime, float destTime, float duringTime,
                                            bool /*isPower*/) {
    isChanging = true;
    while (isChanging) {
        // A pause holds the ramp where it is, since no time is added while waiting.
        if (isPaused) {
            co_await engine::NextFrame();
            continue;
        }
        changeRunTime += world().time().unscaledDeltaTime();
        // Halfway through a one-second change from 1.0 to 1.02, t is 0.5 and the scale 1.01. A
        // duration of zero or less gives t = 1, which finishes the change in its first unpaused
        // step.
        const float t = std::clamp(duringTime > 0.0f ? changeRunTime / duringTime : 1.0f, 0.0f, 1.0f);
        const SafeFloat v(startTime + (destTime - startTime) * t);
        SetTimeScale(v.GetValue());
        if (t >= 1.0f) {
            // The masked value reads back with float noise in either direction; a finished change lands
            // exactly on its target so the ramp never stops a hair short of it.
            SetTimeScale(destTime);
            changeRunTime = 0.0f;
            isChanging = false;
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// Holds the run for timeMax real seconds and then enters next_status. It serves both directions:
// into Mirn mode after 0.5 s, and back to normal after timeMaxChangeMode.
engine::Sequence IngameManager::ChangePowerToNormal(float timeMax, IngameStateType next_status) {
    isPaused = true;
    co_await engine::WaitForSecondsRealtime(timeMax);
    // If the runner is dead by now the run stays paused, yet the status still moves on.
    SetPause(false);
    SetStatus(next_status);
}

// Blocks new power coins for PowercoinTime real seconds. A sequence stopped midway leaves the flag
// false, so ResetRun has to set it again.
engine::Sequence IngameManager::CheckCreatePowerCoin() {
    isPossiblePowerCoin = false;
    co_await engine::WaitForSecondsRealtime(PowercoinTime.GetValue());
    isPossiblePowerCoin = true;
}

void IngameManager::SetStatus(IngameStateType type) {
    // Asking for the current state changes nothing, so a second power coin does not extend the
    // mode.
    if (type == m_status) return;
    auto* gc = GameController::instance();
    auto* map = MapController::instance();
    PlayerController* p = player();
    // m_status still names the old state in this block and the next; assigning it earlier would
    // skip their clean-up.
    if (m_status == IngameStateType::Ingame_mirn) {
        // The effect is left out when the run is dropped or restarted, which is why Restart sets
        // isRestart before it calls SetStatus.
        if (type != IngameStateType::Ingame_none && !(gc && gc->isRestart) && p) p->PlayChangeEffect();
        PlayMusic(RunTrack());
        if (p) p->SetMirnMode(false);
        if (map) map->SetMirnMode(false);
        SetTimeScale(speed);
    }
    if (m_status == IngameStateType::Ingame_power) {
        // On the way to Ingame_none the player and the scale are left alone: Initialize resets the
        // player before this call and the scale after it.
        if (type != IngameStateType::Ingame_none) {
            if (p) p->SetPowerMode(false);
            SetTimeScale(speed);
            PlayMusic(RunTrack());
        }
    }
    m_status = type;
    checkRunTime = 0.0f;
    switch (type) {
        case IngameStateType::Ingame_ChangeToMirn:
            StartSequence(ChangePowerToNormal(0.5f, IngameStateType::Ingame_mirn), "ChangePowerToNormal");
            PlaySound(Sound::GETOBJECT);
            break;
        case IngameStateType::Ingame_mirn:
            speed = world().time().timeScale();
            if (map) {
                map->Regenerate(p ? p->currentBlockInfo.get() : nullptr, true);
                map->ChageToGoldItem();
            }
            if (p) p->PlayChangeEffect();
            PlayMusic(BGM::MIRN_BGM);
            if (p) p->SetMirnMode(true);
            if (map) map->SetMirnMode(true);
            if (gc) gc->isPlayedMirnIngame = true;
            break;
        case IngameStateType::Ingame_power:
            if (p) p->SetPowerMode(true);
            PlayMusic(BGM::DASH_BGM);
            if (map) map->SetPowerMode(true);
            // Read before the ramp begins, or the boosted scale would become the speed to return
            // to.
            speed = world().time().timeScale();
            StopSequence(speedUpSequence);
            changeRunTime = 0.0f;
            StartSpeedChange(powerSpeedUpMax);
            break;
        case IngameStateType::Ingame_ChangeToNormal:
            // The player left power mode in the block above; the map's half is done here.
            if (map) map->SetPowerMode(false);
            StartSequence(ChangePowerToNormal(timeMaxChangeMode, IngameStateType::Ingame_normal),
                          "ChangePowerToNormal");
            break;
        default:
            break;
    }
}

void IngameManager::CheckItem(engine::GameObject& item) {
    ItemUnit* component = item.GetComponentInParent<ItemUnit>();
    auto* gc = GameController::instance();
    // Coins with the tag but no ItemUnit count even in power mode, while anything with an ItemUnit
    // is ignored there by the check further down.
    if (!component && item.CompareTag("Item")) {
        getGoldCoin += 1;
        if (gc) gc->AddMyCoin(1);
        PlaySound(Sound::GETCOIN);
        if (auto* screen = ui()) screen->PlayCoinPartice(0.5f);
        return;
    }
    PlayerController* p = player();
    if (p && p->IsPowerMode()) return;
    if (!component) return;
    switch (component->m_Type) {
        case EnumExpression::ItemType::MirnCoin: {
            PlaySound(Sound::GETMIRN);
            getMirnCoin += 1;
            if (auto* screen = ui()) screen->AddMirnGauge(getMirnCoin);
            auto* data = GameData::instance();
            // With the default of 5, the fifth coin starts the change. The count returns to zero
            // even when the runner is dead by collision and no mode follows.
            if (getMirnCoin >= (data ? data->MirnModeNum : GameData::Defaults::MirnModeNum)) {
                getMirnCoin = 0;
                if (!(p && p->GetStatus() == EnumExpression::Player_State::DEADBYCOL)) {
                    if (p) p->ChangeEffect(0.5f, true);
                    SetStatus(IngameStateType::Ingame_ChangeToMirn);
                }
            }
            break;
        }
        case EnumExpression::ItemType::PowerCoin:
            SetStatus(IngameStateType::Ingame_power);
            break;
        case EnumExpression::ItemType::Gold:
            getGoldCoin += 1;
            if (gc) gc->AddMyCoin(1);
            if (auto* screen = ui()) screen->PlayCoinPartice(0.5f);
            PlaySound(Sound::GETCOIN);
            break;
        default:
            break;
    }
}

bool IngameManager::IsPossiblePowerCoin() const {
    const PlayerController* p = player();
    if (!p) return false;
    // The Normal skin is shut out here, in line with its rate of 0 in GameData::GetRatePowerCoin.
    return p->GetSkinType() != EnumExpression::PlayerSkinType::Normal && !p->IsMirnMode() &&
           isPossiblePowerCoin;
}

void IngameManager::CreatedPowerCoin() {
    StartSequence(CheckCreatePowerCoin(), "CheckCreatePowerCoin");
}

bool IngameManager::MakeSpider() {
    const int r = world().random().Range(0, 100);
    // At level 1 without a bonus the threshold is 7, so draws from 0 to 7 succeed; a bonus of 2
    // raises it to 17.
    return difficultyLevel * 7 + spiderRateBonus * 5 >= r;
}

void IngameManager::ResetRun() {
    m_curScore = SafeDouble(0.0);
    curSpeed = origin_speed;
    // SetStatus may just have put back the speed saved by a mode, so the callers run it first and
    // this sets the scale last.
    SetTimeScale(1.0f);
    getGoldCoin = 0;
    getMirnCoin = 0;
    isPossiblePowerCoin = true;
    SetPause(false);
}

void IngameManager::Initialize() {
    // A ChangePowerToNormal still waiting would otherwise wake later and force its state on the
    // new run.
    StopAllSequences();
    if (auto* p = player()) p->Reset();
    SetStatus(IngameStateType::Ingame_none);
    ResetRun();
    ui();
    speedUpCount = 0;
}

void IngameManager::Restart() {
    SetTimeScale(1.0f);
    StopAllSequences();
    if (auto* p = player()) p->Reset();
    if (auto* gc = GameController::instance()) gc->isRestart = true;
    // Does nothing if the run is already normal; from Mirn or power mode it undoes that mode
    // first.
    SetStatus(IngameStateType::Ingame_normal);
    ResetRun();
    if (auto* p = player()) p->SetPosition(-6.29f, PlayerController::kRunStartY);
    if (auto* data = GameData::instance()) data->moveXspeed = 1.0f;
    speedUpCount = 0;
}

}  // namespace pimoly
