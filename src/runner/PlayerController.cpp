/*
 * Moves the runner, turns touches into jumps and contacts into pickups or deaths, and runs the
 * timed effects around power mode, Mirn mode and revival. curState drives UpdatePosition, while
 * curAniState records the last animation asked for. A touch raises jumpCount and enters JUMPUP,
 * and UpdatePosition then leads through JUMPDOWN back to WALK. A death pauses the run and leads
 * through ConfirmResult to the result or the continue popup; OneMoreChance starts Retry, which
 * returns to WALK. Awake must fill the character lists before Start calls Initialize.
 */
#include "runner/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/GameController.h"
#include "game/GameData.h"
#include "game/IngameManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "resources/SoundManager.h"
#include "runner/Player.h"
#include "runner/PlayerStun.h"
#include "ui/RunScreens.h"
#include "ui/UIController.h"
#include "world/BlockUnit.h"
#include "world/MapController.h"

namespace pimoly {

using State = EnumExpression::Player_State;
using AniState = EnumExpression::Player_AniState;
using Skin = EnumExpression::PlayerSkinType;
using GameStatus = GameControllerEnums::GameStatus;
using Sound = SoundPlayer::Sound;
using BGM = SoundPlayer::BGM;

namespace {

// The ground height while the fox's power mode lasts. FoxPowerMode writes it to landY, which
// UpdatePosition uses for walking and landing.
constexpr float kFoxPowerLandY = -1.7f;
// The Mirn rise: the up curve sped up with the scroll speed.
constexpr float kMirnRiseFactor = 0.175f;

void PlaySound(Sound sound) {
    if (auto* s = SoundManager::instance()) s->PlaySound(sound);
}

void PlayMusic(BGM bgm, bool loop) {
    if (auto* s = SoundManager::instance()) s->PlayBGMSound(bgm, loop);
}

// Without an application controller the status reads as Main, so OnCollisionObject ignores
// contacts and the drift of a run stays off.
GameStatus AppStatus() {
    auto* gc = GameController::instance();
    return gc ? gc->GetStatus() : GameStatus::Main;
}

bool IsDead(State s) {
    return s == State::DEADBYCOL || s == State::DEADBYDROP;
}

// The scroll speed, with the built-in default when no game data exists, so the movement formulas
// still get a usable value.
float SpeedValue() {
    auto* data = GameData::instance();
    return data ? data->speedValue : GameData::Defaults::speedValue;
}

float InvincibleTimeMax() {
    auto* data = GameData::instance();
    return data ? data->invincibleTimeMax.GetValue() : GameData::Defaults::invincibleTimeMax;
}

// The run's screen component, or null as soon as one link is absent: the UI controller, its Ingame
// screen or the IngameHud on it.
IngameHud* IngameScreen() {
    auto* ui = UIController::instance();
    engine::GameObject* screen = ui ? ui->GetUI(GameStatus::Ingame) : nullptr;
    return screen ? screen->GetComponent<IngameHud>() : nullptr;
}

void SetAlpha(engine::SpriteRenderer* renderer, float alpha) {
    if (!renderer) return;
    engine::Color c = renderer->color;
    c.a = alpha;
    renderer->color = c;
}

}  // namespace

// The table is built on the first call and shared by all instances. The name "FoxPowerMode" leads
// to StartFoxPowerMode, because calling the coroutine itself would only create a sequence that
// nobody starts.
const engine::MessageTable& PlayerController::Messages() const {
    static const engine::MessageTable table = engine::MessageTable::For<PlayerController>({
        {"OnTouchEvent", &PlayerController::OnTouchEvent},
        {"Reset", &PlayerController::Reset},
        {"CallbackAnimation", &PlayerController::CallbackAnimation},
        {"PowerModeInactiveEffect", &PlayerController::PowerModeInactiveEffect},
        {"FoxPowerMode", &PlayerController::StartFoxPowerMode},
    });
    return table;
}

// The two lists run in parallel and are indexed by the value of CharacterName, so the order of the
// child players has to follow that enumeration. Every character is hidden first, then the one
// named by curCharacterName is shown; an index beyond the list leaves them all hidden.
void PlayerController::Awake() {
    cmp_Players.clear();
    cmp_PlayersLocPos.clear();
    for (Player* p : gameObject().GetComponentsInChildren<Player>(true)) {
        cmp_Players.emplace_back(p);
        cmp_PlayersLocPos.push_back(p->gameObject().localPosition());
        p->gameObject().SetActive(false);
    }
    const auto index = static_cast<size_t>(curCharacterName);
    if (index < cmp_Players.size()) {
        Player* shown = cmp_Players[index].get();
        obj_player = shown;
        obj_playerLocPos = cmp_PlayersLocPos[index];
        shown->gameObject().SetActive(true);
        playerAnim = shown->gameObject().GetComponent<engine::Animator>();
    }
    // This animator sits on the runner itself and plays the Dino fever. playerAnim belongs to the
    // character shown and changes with it.
    if (!feverAnimator) feverAnimator = gameObject().GetComponent<engine::Animator>();
    if (!stunEffect) stunEffect = gameObject().GetComponentInChildren<PlayerStun>(true);
}

void PlayerController::Start() {
    // Taken before Initialize, which moves the runner back to this position here and at every
    // later Reset.
    origin_pos_player = gameObject().position();
    Initialize();
}

void PlayerController::Initialize() {
    // The state goes to NONE before the character changes, because ChangePlayerObject starts an
    // animation to match any other state. From NONE the movement falls to landY and then enters
    // WALK.
    SetStatus(State::NONE);
    ChangePlayerObject(CharacterName::Tamo);
    for (size_t i = 0; i < cmp_Players.size(); ++i) {
        if (Player* p = cmp_Players[i].get()) p->gameObject().SetLocalPosition(cmp_PlayersLocPos[i]);
    }
    gameObject().SetPosition(origin_pos_player);
    gameObject().SetLocalScale({1.0f, 1.0f, 1.0f});
    if (auto* effect = changeEffect.get()) effect->SetActive(false);
    ignoreInput = false;
    isMirnMode = false;
    isPowerMode = false;
    isInvincibleMode = false;
    jumpCount = 0;
    if (auto* stun = stunEffect.get()) stun->gameObject().SetActive(false);
}

// Stopping the sequences comes first, so that a waiting ConfirmResult or a running blink cannot
// act on the next run. The power effects are ended before Initialize, since it clears isPowerMode,
// the only sign here that they are on.
void PlayerController::Reset() {
    StopAllSequences();
    if (isPowerMode) {
        FireTrigger(feverAnimator.get(), "default");
        setEffectPowerMode(false);
    }
    // A change effect stopped half-way would leave the runner frozen and half transparent for the next run.
    ignoreMove = false;
    if (Player* p = obj_player.get()) SetAlpha(p->gameObject().GetComponent<engine::SpriteRenderer>(), 1.0f);
    Initialize();
}

void PlayerController::SetStatus(Player_State newState) {
    // Entering the current state again does nothing, so repeated contacts with an obstacle do not
    // restart a death. A second Mirn jump still gets its entry work because it starts from
    // JUMPDOWN or WALK, not from JUMPUP.
    if (newState == curState) return;
    accel = 0.0f;
    curState = newState;
    switch (newState) {
        case State::NONE:
            break;
        case State::WALK:
            jumpCount = 0;
            break;
        case State::JUMPUP:
            // The height that CheckMoveRangeOut measures a Mirn rise from. A second jump in the
            // air starts a new range at the height reached by then.
            jumpStartY = gameObject().localPosition().y;
            jumprumTime = 0.0f;
            // The sound depends on jumpCount, so callers must raise it before they enter JUMPUP.
            PlaySound(jumpCount == 1 ? Sound::JUMP : Sound::MIRN_DOUBLE_JUMP);
            break;
        case State::JUMPDOWN:
            jumprumTime = 0.0f;
            break;
        case State::DEADBYCOL:
            ignoreInput = true;
            // The result is not started here: the dead animation's event reaches
            // CallbackAnimation, which shows the stun effect and starts ConfirmResult.
            SetAniStatus(AniState::DEAD, false);
            if (auto* run = IngameManager::instance()) run->SetPause(true);
            break;
        case State::DEADBYDROP:
            jumprumTime = 0.0f;
            SetAniStatus(AniState::DROP, false);
            if (auto* run = IngameManager::instance()) run->SetPause(true);
            // A fall does not wait for an animation event; half a second after the drop begins the
            // result follows.
            StartSequence(ConfirmResult(0.5f), "ConfirmResult");
            break;
    }
}

void PlayerController::FireTrigger(engine::Animator* animator, const char* trigger) {
    if (animator) animator->SetTrigger(trigger);
}

void PlayerController::SetAniStatus(Player_AniState newState, bool isException) {
    engine::Animator* animator = playerAnim.get();
    if (!animator) return;
    // isException sends the trigger even when the state is unchanged. ChangePlayerObject needs
    // this, because curAniState was reached on the previous character's animator and the new one
    // has not been told yet.
    if (!isException && newState == curAniState) return;
    curAniState = newState;
    switch (newState) {
        case AniState::WALK:
            FireTrigger(animator, "walk");
            break;
        case AniState::JUMPREADY:
            // Nothing is triggered here. The state only waits for the animation event, on which
            // CallbackAnimation moves on to JUMPING.
            break;
        case AniState::JUMPING:
            FireTrigger(animator, "jumping");
            break;
        case AniState::LANDING:
            FireTrigger(animator, "landing");
            break;
        case AniState::DEAD:
            FireTrigger(animator, "dead");
            break;
        case AniState::DROP:
            FireTrigger(animator, "fail");
            break;
        case AniState::FEVER:
            // curAniState already reads FEVER at this point, even when the runner is dead or wears
            // another skin and no trigger is sent.
            if (!IsDead(curState) && skinType == Skin::Fox) FireTrigger(animator, "fever");
            break;
        case AniState::MIRNJUMP:
            FireTrigger(animator, "mirnjump");
            break;
    }
}

void PlayerController::CallbackAnimation() {
    // One event serves two animations, so the last requested state decides its meaning. In any
    // state other than DEAD and JUMPREADY the event is ignored.
    if (curAniState == AniState::DEAD) {
        if (auto* stun = stunEffect.get()) {
            stun->SetPosition(isMirnMode);
            stun->Play();
        }
        StartSequence(ConfirmResult(0.3f), "ConfirmResult");
    } else if (curAniState == AniState::JUMPREADY) {
        SetAniStatus(AniState::JUMPING, false);
    }
}

void PlayerController::SetPosition(float pos_x, float pos_y) {
    const engine::Vector3 p = gameObject().localPosition();
    gameObject().SetLocalPosition({pos_x, pos_y, p.z});
}

void PlayerController::OnTouchEvent() {
    // Counted before any check, so touches that cause no jump are included.
    ++touches;
    if (ignoreInput || IsDead(curState)) return;
    if (isMirnMode) {
        // A first touch from WALK gives jumpCount 1. A touch during that rise is ignored, one
        // during the fall gives 2 and a new rise, and a third has to wait for the landing.
        if (curState == State::JUMPUP || jumpCount >= 2) return;
        jumpCount += 1;
        SetStatus(State::JUMPUP);
        SetAniStatus(jumpCount == 1 ? AniState::JUMPING : AniState::MIRNJUMP, false);
        return;
    }
    // The normal runner jumps only from the ground, so there is no second jump in the air.
    if (curState != State::WALK || jumpCount != 0) return;
    jumpCount = 1;
    SetStatus(State::JUMPUP);
    // The fox keeps its dash animation through the jump.
    if (!(isPowerMode && skinType == Skin::Fox)) SetAniStatus(AniState::JUMPING, false);
}

float PlayerController::CurveUp(float t) const {
    const Player* p = obj_player.get();
    return p ? p->upCurve.Evaluate(t) : 0.0f;
}

float PlayerController::CurveDown(float t) const {
    const Player* p = obj_player.get();
    return p ? p->downCurve.Evaluate(t) : 0.0f;
}

// Puts the shown character back at its own place below the runner. Jumps move the runner object,
// so any offset the character has picked up is removed on the ground.
void PlayerController::PutCharacterBack() {
    if (Player* p = obj_player.get()) p->gameObject().SetLocalPosition(obj_playerLocPos);
}

// Where the Mirn movement parts from the normal one; the rest of the movement is shared.
struct PlayerController::MoveRule {
    float riseFactor;       // on the up curve
    float pace;             // the scroll speed that the rise and the fall through a hole keep up with
    float jumpShare;        // the rise is divided by this: a second jump rises half as fast
    bool ranged;            // a rise ends after MoveYRange per jump, not at landMaxY
    bool landingAnimation;  // a landing plays its animation
    bool landingResets;     // a landing clears every jump and lifts the top of the later ones
    bool drift;             // drifts right to the running place during a run
};

PlayerController::MoveRule PlayerController::CurrentMoveRule() const {
    if (isMirnMode) return {kMirnRiseFactor, SpeedValue(), MirnJumpShare(), true, true, false, false};
    // The fox keeps its dash animation through the jump.
    return {1.0f, 1.0f, 1.0f, false, !(isPowerMode && skinType == Skin::Fox), true, true};
}

// Makes one movement step for the current state. The rule is read once at the start, so the whole
// step uses the same mode. Vertical steps are curve values per frame multiplied by the time scale,
// so a time scale of 0 holds the height.
void PlayerController::UpdatePosition() {
    if (ignoreMove) return;
    const MoveRule rule = CurrentMoveRule();
    const auto& time = world().time();
    const float dt = time.deltaTime();
    const float scale = time.timeScale();
    engine::Vector3 pos = gameObject().localPosition();
    switch (curState) {
        case State::WALK:
            // Follows landY directly, so a walking runner takes on a changed ground height at the
            // next step.
            pos.y = landY;
            PutCharacterBack();
            break;
        case State::JUMPUP: {
            jumprumTime += dt;
            const float d = CurveUp(jumprumTime) * rule.riseFactor * rule.pace / rule.jumpShare;
            accel = d;
            pos.y += d * scale;
            // A normal rise ends at a fixed height, a Mirn rise after a distance. Setting the
            // height to landMaxY removes the overshoot of the last step, so the fall starts from
            // the same top at any frame rate.
            if (rule.ranged ? CheckMoveRangeOut(pos.y) : pos.y >= landMaxY) {
                // A second Mirn jump stops where its own range ends.
                if (!rule.ranged || jumpCount <= 1) pos.y = landMaxY;
                SetStatus(State::JUMPDOWN);
                jumprumTime = 0.0f;
            }
            break;
        }
        case State::DEADBYDROP: {
            jumprumTime += dt;
            const Player* p = obj_player.get();
            // The step grows with the time since the drop began: with dropSpeed 1 and pace 1 it is
            // 0.5 after half a second. There is no test against landY, so the fall goes on until
            // the state changes.
            const float d = jumprumTime * (p ? p->dropSpeed : 1.0f) * rule.pace;
            accel = d;
            pos.y -= d * scale;
            break;
        }
        // Covers NONE, JUMPDOWN and DEADBYCOL. A runner hit in the air therefore still comes down
        // to the ground, but keeps its death state and gets no landing animation.
        default: {
            jumprumTime += dt;
            const float d = CurveDown(jumprumTime);
            accel = d;
            pos.y -= d * scale;
            if (pos.y <= landY) {
                if (rule.landingResets) landMaxY = kJumpMaxAfterLanding;
                PutCharacterBack();
                jumpCount = rule.landingResets ? 0 : std::max(jumpCount - 1, 0);
                ignoreInput = false;
                if (curState != State::DEADBYCOL) {
                    if (rule.landingAnimation) SetAniStatus(AniState::LANDING, false);
                    SetStatus(State::WALK);
                }
                pos.y = landY;
            }
            break;
        }
    }
    if (rule.drift && AppStatus() == GameStatus::Ingame) {
        auto* data = GameData::instance();
        const float speed = data ? data->speedValue / data->moveXspeed
                                 : GameData::Defaults::speedValue / GameData::Defaults::moveXspeed;
        // With speedValue 4 and moveXspeed 2 the runner gains 2 units per second, or 0.04 in a
        // step of 0.02 seconds, and stops at limit_x.
        pos.x = std::min(pos.x + speed * dt, limit_x);
    }
    gameObject().SetLocalPosition(pos);
}

float PlayerController::MirnJumpShare() const {
    // A count of 0 only happens when the state was set from outside; it reads as the first jump.
    return static_cast<float>(std::max(jumpCount, 1));
}

// With MoveYRange at 3 the first jump ends 3 units from jumpStartY and the second after 1.5. The
// divisor is never below 1, so a count of 0 is harmless.
bool PlayerController::CheckMoveRangeOut(float posY) const {
    return std::fabs(jumpStartY - posY) >= MoveYRange / MirnJumpShare();
}

void PlayerController::ChangePlayerObject(CharacterName character) {
    // With fewer than two characters there is nothing to swap. Asking for the one already shown
    // also returns below, without restarting its animation.
    if (cmp_Players.size() < 2) return;
    const auto index = static_cast<size_t>(character);
    if (index >= cmp_Players.size()) return;
    Player* next = cmp_Players[index].get();
    if (!next || obj_player.get() == next) return;
    if (Player* shown = obj_player.get()) shown->gameObject().SetActive(false);
    obj_player = next;
    obj_playerLocPos = cmp_PlayersLocPos[index];
    next->gameObject().SetLocalPosition(obj_playerLocPos);
    next->gameObject().SetActive(true);
    playerAnim = next->gameObject().GetComponent<engine::Animator>();
    if (auto* renderer = next->gameObject().GetComponent<engine::SpriteRenderer>())
        renderer->color = engine::Color::White();
    // The new animator starts without knowledge of the run, so it is brought to the animation that
    // fits the current state. The trigger is forced, because curAniState may already hold that
    // value.
    switch (curState) {
        case State::WALK:
            SetAniStatus(AniState::WALK, true);
            break;
        case State::JUMPUP:
        case State::JUMPDOWN:
            SetAniStatus(AniState::JUMPING, true);
            break;
        case State::DEADBYCOL: {
            auto* gc = GameController::instance();
            // With retries left the new character shows the death too; at retryCnt 0, or without a
            // controller, it shows the walk.
            SetAniStatus((gc && gc->retryCnt != 0) ? AniState::DEAD : AniState::WALK, true);
            break;
        }
        case State::DEADBYDROP:
            SetAniStatus(AniState::DROP, true);
            break;
        case State::NONE:
            break;
    }
    curCharacterName = character;
}

// The order of the checks sets what each mode lets through. Items count even in power mode, ground
// blocks are still recorded while invincible, and obstacles and holes reach a runner only when
// neither mode is on.
void PlayerController::OnCollisionObject(engine::Collider2D& coll) {
    const GameStatus status = AppStatus();
    if (status == GameStatus::Logo || status == GameStatus::Main) return;
    engine::GameObject& touched = coll.gameObject();

    if (touched.CompareTag("Item")) {
        if (curState == State::DEADBYCOL) return;
        auto* map = MapController::instance();
        if (status == GameStatus::Ingame) {
            if (map) map->RemoveItem(touched);
            if (auto* run = IngameManager::instance()) run->CheckItem(touched);
        } else {
            if (map) map->RemoveBonusItem(touched);
            if (auto* gc = GameController::instance()) gc->AddMyCoin(1);
            PlaySound(Sound::GETCOIN);
            if (auto* ui = UIController::instance()) {
                if (engine::GameObject* screen = ui->GetUI(GameStatus::DailyBonus))
                    screen->SendMessage("PlayCoinPartice", 0.5f);
            }
        }
        return;
    }
    if (isPowerMode) return;
    if (touched.CompareTag("TileMap")) {
        currentBlockInfo = touched.GetComponentInParent<BlockUnit>();
        return;
    }
    if (isInvincibleMode) return;

    const bool bottom = touched.CompareTag("Obstacle_bottom");
    if (bottom || touched.CompareTag("Obstacle_top")) {
        auto* gc = GameController::instance();
        // The shield absorbs one obstacle and is used up by it. The hole check further down does
        // not look at it.
        if (gc && gc->isEquipShield) {
            gc->SetEquipShield(false);
            PlaySound(Sound::SHIELD_OFF);
            return;
        }
        // A runner already dead from a collision can still touch obstacles while falling; the hit
        // effect and its sound are kept to the first contact.
        if (curState != State::DEADBYCOL) {
            if (auto* hit = mHitEffect.get()) hit->Play();
            PlaySound(bottom ? Sound::HIT_GROUND : Sound::HIT_SKY);
        }
        // The collider sits one level below the obstacle object, which is a child of its block.
        engine::GameObject* obstacle = touched.parent();
        engine::GameObject* block = obstacle ? obstacle->parent() : nullptr;
        const BlockUnit* unit = block ? block->GetComponent<BlockUnit>() : nullptr;
        if (auto* run = IngameManager::instance(); run && unit) run->SetDeadBlockID(unit->blockID);
        SetStatus(State::DEADBYCOL);
        return;
    }
    if (touched.CompareTag("Hole")) {
        const BlockUnit* unit = touched.GetComponentInParent<BlockUnit>();
        if (auto* run = IngameManager::instance(); run && unit) run->SetDeadBlockID(unit->blockID);
        SetStatus(State::DEADBYDROP);
        PlaySound(Sound::FAIL);
    }
}

// Ends a death after a pause. With retryCnt at 0 the application moves to the result; otherwise
// the continue popup opens, provided the run's screen is active. The game-over music starts in
// both cases.
engine::Sequence PlayerController::ConfirmResult(float waittime) {
    co_await engine::WaitForSeconds(waittime);
    PlayMusic(BGM::GAMEOVER_BGM, false);
    auto* gc = GameController::instance();
    if (!gc) co_return;
    if (gc->retryCnt == 0) {
        gc->SetStatus(GameStatus::Result, false);
        co_return;
    }
    auto* ui = UIController::instance();
    engine::GameObject* screenObject = ui ? ui->GetUI(GameStatus::Ingame) : nullptr;
    if (screenObject && screenObject->activeInHierarchy()) {
        if (auto* screen = screenObject->GetComponent<IngameHud>())
            screen->SetActivePopup(true, UI_IngameEnums::PopupType::Continue);
    }
}

void PlayerController::OneMoreChance() {
    if (auto* run = IngameManager::instance()) run->SetPause(false);
    PlaySound(Sound::RESURRECTION);
    auto* gc = GameController::instance();
    // The run's own music replaces the game-over track that ConfirmResult started.
    PlayMusic(gc ? gc->mBgmType : BGM::INGAME_1_BGM, true);
    StartSequence(Retry(), "Retry");
}

// Brings the runner back after a death. The modes and the death state stay in place while the
// revival effect plays, and only after the wait are they cleared, protection started and the run
// resumed.
engine::Sequence PlayerController::Retry() {
    if (auto* stun = stunEffect.get()) stun->Stop();
    engine::Vector3 place;
    // The death states are tested first, so the third place is used only in Mirn mode outside both
    // of them.
    if (curState == State::DEADBYDROP) {
        place = resurrectionPos[1];
    } else if (curState == State::DEADBYCOL) {
        place = resurrectionPos[0];
    } else if (isMirnMode) {
        place = resurrectionPos[2];
    }
    // One second is the wait when no effect is set; otherwise the effect's own duration counts.
    float wait = 1.0f;
    if (auto* effect = resurrectionEffect.get()) {
        if (engine::GameObject* holder = effect->gameObject().parent()) holder->SetLocalPosition(place);
        effect->Play();
        wait = effect->duration;
    }
    co_await engine::WaitForSecondsRealtime(wait);

    if (isMirnMode) {
        // Revival always continues as Tamo. The gauge and the gold items belong to the Mirn mode
        // and are switched off along with it.
        jumpCount = 0;
        ChangePlayerObject(CharacterName::Tamo);
        isMirnMode = false;
        if (auto* screen = IngameScreen()) screen->SetMirnModeGauge(false);
        if (auto* map = MapController::instance()) map->OnOffGoldItem(false);
    }
    if (isPowerMode) SetPowerMode(false);
    if (auto* run = IngameManager::instance()) run->SetStatus(EnumExpression::IngameStateType::Ingame_normal);
    const float invincible = InvincibleTimeMax();
    StartSequence(CheckTimeInvincibleMode(invincible), "CheckTimeInvincibleMode");
    if (Player* p = obj_player.get())
        StartSequence(ChangeCharacterEffect(&p->gameObject(), invincible, nullptr), "ChangeCharacterEffect");
    PlayChangeEffect();
    // The death state ends only here, so touches are ignored by OnTouchEvent during the whole
    // revival effect.
    SetStatus(State::WALK);
    SetAniStatus(AniState::WALK, false);
    if (auto* run = IngameManager::instance()) run->SetPause(false);
}

void PlayerController::StartInvincibleMode(float time) {
    StartSequence(CheckTimeInvincibleMode(time), "CheckTimeInvincibleMode");
}

// Keeps the runner invincible for timeMax seconds of unscaled time, so slow motion does not
// stretch it. With frames of 0.5 seconds and a timeMax of 2, the fourth frame brings elapsed to 2
// and the mode ends on the frame after. A timeMax of 0 still lasts one frame.
engine::Sequence PlayerController::CheckTimeInvincibleMode(float timeMax) {
    isInvincibleMode = true;
    float elapsed = 0.0f;
    for (;;) {
        // Anyone may end it early, and the first of several timers to run out ends it for all.
        if (!isInvincibleMode) co_return;
        elapsed += world().time().unscaledDeltaTime();
        co_await engine::NextFrame();
        if (elapsed >= timeMax) {
            isInvincibleMode = false;
            co_return;
        }
    }
}

void PlayerController::SetSkin(PlayerSkinType type) {
    if (type == skinType) return;
    // With the name "fox" the path becomes "animation/tamo/fox/tamo_fox". The controller is given
    // to the character shown at the time, and skinType changes even when nothing could be loaded,
    // so the power effects follow the new skin.
    const std::string name = LowerCaseName(type);
    const std::string path = "animation/tamo/" + name + "/tamo_" + name;
    if (auto controller = engine::AnimatorController::Load(path)) {
        if (auto* animator = playerAnim.get()) animator->SetController(std::move(controller));
    }
    skinType = type;
}

// Swaps the character before isMirnMode changes the movement and jump rules. On the way back
// jumpCount is cleared, since a normal jump starts only from a count of 0.
void PlayerController::SetMirnMode(bool isMirn) {
    if (isMirn) {
        ChangePlayerObject(CharacterName::Mirn);
    } else {
        jumpCount = 0;
        ChangePlayerObject(CharacterName::Tamo);
    }
    isMirnMode = isMirn;
}

void PlayerController::SetPowerMode(bool isPower) {
    // Asking for the mode already active does nothing, so its sounds and sequences do not start
    // twice.
    if (isPower == isPowerMode) return;
    // Set before the fox branch, because FoxPowerMode runs only as long as this flag is true.
    isPowerMode = isPower;
    if (isPower) {
        switch (skinType) {
            case Skin::Tiger:
                setEffectPowerMode(true);
                PlaySound(Sound::DASH_TIGER);
                break;
            case Skin::Fox:
                SetAniStatus(AniState::FEVER, false);
                StartFoxPowerMode();
                setEffectPowerMode(true);
                PlaySound(Sound::DASH_FOX);
                break;
            case Skin::Dino:
                FireTrigger(feverAnimator.get(), "fever_start");
                setEffectPowerMode(true);
                PlaySound(Sound::DASH_DINO);
                break;
            default:
                setEffectPowerMode(true);
                PlaySound(Sound::DASH_DINO);
                break;
        }
        return;
    }
    setEffectPowerMode(false);
    Player* shown = obj_player.get();
    // Leaving power mode during a run gives a stretch of invincibility with blinking, so an
    // obstacle the runner is just passing through does not kill it at once. In other statuses the
    // mode simply ends.
    if (AppStatus() == GameStatus::Ingame) {
        const float invincible = InvincibleTimeMax();
        StartSequence(CheckTimeInvincibleMode(invincible), "CheckTimeInvincibleMode");
        if (shown)
            StartSequence(ChangeCharacterEffect(&shown->gameObject(), invincible, nullptr),
                          "ChangeCharacterEffect");
    }
    if (shown) {
        if (auto* renderer = shown->gameObject().GetComponent<engine::SpriteRenderer>())
            renderer->color = engine::Color::White();
    }
    if (skinType == Skin::Fox) SetAniStatus(AniState::WALK, false);
    // Only the Dino has an end trigger on the runner's animator, matching the "fever_start" sent
    // when the mode began.
    if (skinType == Skin::Dino) FireTrigger(feverAnimator.get(), "fever_end");
}

// The dash object is switched on before its particles play and off after they stop, so both calls
// reach them while that object is active. A missing "particle" child leaves just the switching.
void PlayerController::setEffectPowerMode(bool isPower) {
    engine::GameObject* dash = obj_DashEffect.get();
    if (!dash) return;
    engine::GameObject* particleObject = dash->Find("particle");
    auto* particles = particleObject ? particleObject->GetComponent<engine::ParticleSystem>() : nullptr;
    if (isPower) {
        dash->SetActive(true);
        if (particles) particles->Play();
    } else {
        if (particles) particles->Stop();
        dash->SetActive(false);
    }
}

// Gives the protection, blinking and closing animations that follow power mode, whatever the
// application status. isPowerMode and the dash object are left untouched.
void PlayerController::PowerModeInactiveEffect() {
    const float invincible = InvincibleTimeMax();
    StartSequence(CheckTimeInvincibleMode(invincible), "CheckTimeInvincibleMode");
    if (Player* shown = obj_player.get())
        StartSequence(ChangeCharacterEffect(&shown->gameObject(), invincible, nullptr),
                      "ChangeCharacterEffect");
    if (skinType == Skin::Fox) SetAniStatus(AniState::WALK, false);
    if (skinType == Skin::Dino) FireTrigger(feverAnimator.get(), "fever_end");
}

void PlayerController::StartFoxPowerMode() {
    StartSequence(FoxPowerMode(), "FoxPowerMode");
}

// Holds the ground at the fox height for as long as power mode lasts. The flag is looked at every
// 0.1 seconds, so the running height can return up to that much after the mode ends.
engine::Sequence PlayerController::FoxPowerMode() {
    while (isPowerMode) {
        landY = kFoxPowerLandY;
        co_await engine::WaitForSeconds(0.1f);
    }
    landY = kRunLandY;
    co_await engine::NextFrame();
}

// Freezes the runner's movement while the shown character blinks for the given time. The callback
// at the end releases movement and input together; without a character there is no blink to wait
// for, so movement is released at once.
void PlayerController::ChangeEffect(float time, bool /*isMirn*/) {
    ignoreMove = true;
    if (Player* shown = obj_player.get()) {
        StartSequence(ChangeCharacterEffect(&shown->gameObject(), time,
                                            [this] {
                                                ignoreInput = false;
                                                ignoreMove = false;
                                            }),
                      "ChangeCharacterEffect");
    } else {
        ignoreMove = false;
    }
}

// Blinks a character in unscaled time, then makes it opaque and calls onFinish. A time of 0 or
// less skips the blinking but still does both. The object and its renderer are held as Ref and
// asked for again at each use, since the sequence spans many frames.
engine::Sequence PlayerController::ChangeCharacterEffect(engine::Ref<engine::GameObject> obj, float time,
                                                         std::function<void()> onFinish) {
    engine::Ref<engine::SpriteRenderer> renderer;
    if (engine::GameObject* o = obj.get()) renderer = o->GetComponent<engine::SpriteRenderer>();
    int count = 0;
    float elapsed = 0.0f;
    float sinceToggle = 0.0f;
    while (elapsed < time) {
        const float real = world().time().unscaledDeltaTime();
        elapsed += real;
        sinceToggle += real;
        if (sinceToggle >= 0.1f) {
            // The remainder is dropped, so a toggle falls on a frame: at 0.03 seconds a frame it
            // comes after four frames, 0.12 seconds.
            sinceToggle = 0.0f;
            count += 1;
            // An odd count is opaque and an even one transparent. The first toggle thus changes
            // nothing on an opaque character, which first disappears at the second.
            SetAlpha(renderer.get(), static_cast<float>(count % 2));
        }
        co_await engine::NextFrame();
    }
    // The blinking may stop on a transparent phase, so full opacity is restored here.
    SetAlpha(renderer.get(), 1.0f);
    if (onFinish) onFinish();
}

void PlayerController::PlayChangeEffect() {
    if (auto* effect = changeEffect.get()) {
        // Switched off first, so that an effect still active from the last use is activated
        // afresh.
        effect->SetActive(false);
        effect->SetActive(true);
    }
}

// Gives input and movement back, the same two flags that ChangeEffect releases when its blink
// ends.
void PlayerController::ChangeProcessByMirnMode(bool /*isMirn*/) {
    ignoreInput = false;
    ignoreMove = false;
}

// Changes only what is seen. Whether an obstacle is absorbed depends on isEquipShield in the
// application controller.
void PlayerController::ShowShield(bool isOn) {
    if (auto* shield = shieldEffect.get()) shield->SetActive(isOn);
}

}  // namespace pimoly
