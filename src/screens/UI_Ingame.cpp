/*
 * Drives the screen of a run: distance, best distance, coins, the gauge, and the pause and
 * continue popups. Update polls the game and rewrites labels when their values change, while the
 * button handlers act on the game through its controller and run manager. Timed work runs in named
 * sequences, so that another method can stop one by name. A choice in the pause panel waits in
 * selectedBtn until the panel has closed; the continue popup counts down until coins, an ad or the
 * end of its time closes it.
 */
#include "screens/UI_Ingame.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "game/GameController.h"
#include "game/GameData.h"
#include "game/IngameManager.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveLoad.h"
#include "platform/NumericCast.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiParticles.h"
#include "resources/FontManager.h"
#include "resources/SoundManager.h"
#include "runner/PlayerController.h"
#include "services/AchivementManager.h"
#include "services/AdMobManager.h"
#include "services/FirebaseManager.h"
#include "ui/PopupCurve.h"
#include "ui/UIController.h"

namespace pimoly {

namespace {

using Scene = FirebaseManager::SceneViewType;
using Event = FirebaseManager::EventType;
using Sprite = UI_Ingame::IngameSpriteType;

void Analytics(Scene scene, Event event) {
    if (auto* firebase = FirebaseManager::instance()) firebase->AnalyticsAddEvent(scene, event);
}

void PlayButtonSound() {
    if (auto* sound = SoundManager::instance()) sound->PlayBTNSound();
}

void PlayEffect(SoundPlayer::Sound effect) {
    if (auto* sound = SoundManager::instance()) sound->PlaySound(effect);
}

void SetScoreFontOf(engine::Text* label, const char* name) {
    if (!label) return;
    if (auto* fonts = FontManager::instance()) {
        // A font that cannot be had leaves the label with its present one.
        if (auto font = fonts->GetBitmapFont(name)) label->SetFont(std::move(font));
    }
}

// Both the look of the coin button and the charge take the price from here, so the two agree.
int32_t RetryPrice() {
    auto* data = GameData::instance();
    return data ? data->retry_coin.GetValue() : GameData::Defaults::retry_coin;
}

// Sets the text only when it differs, so that a label is not laid out again for nothing.
void SetTextIfChanged(engine::Text* label, const char* text) {
    if (label && label->text() != text) label->SetText(text);
}

// Writes the distance into buf (at least 32 bytes) without touching the heap.
void FormatDistanceInto(int64_t hundredths, char* buf, size_t size) {
    // The sign is kept apart because the whole part can be zero: -5 has to read "-0.05 M".
    const bool negative = hundredths < 0;
    // Negated in unsigned arithmetic, which also holds the magnitude of the lowest int64.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    // 1234567 splits into 12345 and 67 and ends up as "12,345.67 M".
    uint64_t whole = magnitude / 100;
    const unsigned cents = static_cast<unsigned>(magnitude % 100);
    // The whole part in groups of three, built from the right.
    char digits[40];
    int n = 0;
    int inGroup = 0;
    // Runs at least once, so that zero still gives a digit.
    do {
        // The comma is added only when another digit follows, so 100 gets none in front.
        if (inGroup == 3) {
            digits[n++] = ',';
            inGroup = 0;
        }
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
        ++inGroup;
    } while (whole != 0);
    size_t at = 0;
    // One byte is kept back for the terminator. The longest result has 17 digits, 5 commas, a sign
    // and the 5-character ending, 29 bytes with the terminator.
    if (negative && at + 1 < size) buf[at++] = '-';
    while (n > 0 && at + 1 < size) buf[at++] = digits[--n];
    std::snprintf(buf + at, size - at, ".%02u M", cents);
}

// The score counts hundredths of the unit shown: 1234 reads "12.34 M".
int64_t Truncated(double score) {
    return engine::TruncateToInt<int64_t>(score);
}

}  // namespace

std::string FormatDistance(double score) {
    char buf[48];
    FormatDistanceInto(Truncated(score), buf, sizeof buf);
    return buf;
}

void UI_Ingame::OnEnable() {
    Initialize();
}

void UI_Ingame::OnDisable() {
    StopAllSequences();
}

void UI_Ingame::Start() {
    isStarted = true;
    m_gameController = GameController::instance();
    Initialize();
}

// Runs on each enabling and once more from Start, so every step here has to bear being repeated.
void UI_Ingame::Initialize() {
    // The countdown ends below 1, so 4 gives three full seconds, one for each digit.
    continueTime = 4.0f;
    // No purse holds -1 coins, so the next call is sure to write the labels. The shown score and
    // best score are reset below for the same reason.
    shownCoins_ = -1;
    SetCoinLabels();
    SetMirnModeGauge(false);
    if (auto* o = obj_Popup_continue.get()) o->SetActive(false);
    if (auto* o = obj_Popup_Pause.get()) o->SetActive(false);
    if (auto* o = obj_btn_close.get()) o->SetActive(false);
    if (auto* o = obj_Popup.get()) o->SetActive(false);
    SetScoreFont();
    curGaugeValue = 0.0f;
    auto* gc = GameController::instance();
    StopSequence("AnimationMoveTitle");
    // A restart skips the moving title. The flag is used up here, so the next showing has the
    // title again.
    if ((gc && gc->isRestart) || !titleRect) {
        if (gc) gc->isRestart = false;
    } else {
        StartSequence(AnimationMoveTitle(), "AnimationMoveTitle");
    }
    if (auto* anim = txt_bestAnim.get()) anim->SetEnabled(false);
    ShowDigit(Sprite::NUM_3);
    if (auto* particle = obj_bestParticle.get()) {
        particle->Stop();
        particle->gameObject().SetActive(false);
    }
    if (auto* label = txt_best.get()) label->color = bestColor;
    // Taken once per showing; Update displays this value until the run sets a new record.
    bestScore = gc ? engine::TruncateToInt<int32_t>(gc->bestScore()) : 0;
    shownScore_ = -1;
    shownBest_ = -1;
}

void UI_Ingame::SetCoinLabels() {
    auto* gc = GameController::instance();
    const int32_t coins = gc ? gc->GetMyCoin() : 0;
    if (coins == shownCoins_) return;
    shownCoins_ = coins;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%" PRId32, coins);
    SetTextIfChanged(txt_coin.get(), buf);
    SetTextIfChanged(txt_pop_coin.get(), buf);
}

void UI_Ingame::Update() {
    auto* run = IngameManager::instance();
    const int64_t score = run ? Truncated(run->GetCurrentScore()) : 0;
    char buf[48];
    if (score != shownScore_) {
        FormatDistanceInto(score, buf, sizeof buf);
        SetTextIfChanged(txt_score.get(), buf);
    }
    // During a record run the best label follows the score itself.
    const int64_t best = (run && run->isNewRecord) ? score : bestScore;
    if (best != shownBest_ || score != shownScore_) {
        FormatDistanceInto(best, buf, sizeof buf);
        SetTextIfChanged(txt_bestScore.get(), buf);
        shownBest_ = best;
    }
    // Stored only now, because both label checks above compare against the score of the previous
    // frame.
    shownScore_ = score;
    SetCoinLabels();

    // The ad's success callback merely raises this flag; the continue itself is granted here, in
    // the normal course of a frame.
    if (recieveComplete) {
        Analytics(Scene::CONTINUE, Event::continue_bt_ad);
        SetOneMorePlay();
        recieveComplete = false;
    }
    // The screen outlives the scene: after a daily bonus run the controller is a new one.
    if (!m_gameController) m_gameController = GameController::instance();
    auto* gc = m_gameController.get();
    // The controller reports the ad closed, so the countdown that isShowingAd was holding may go
    // on.
    if (gc && gc->closeAdPopup) {
        isShowingAd = false;
        gc->closeAdPopup = false;
    }
    // The back key resumes a paused run; only the frame it goes down, so a held key does not press resume
    // again while the panel slides away.
    auto* pause = popup_pause_curve.get();
    if (pause && pause->gameObject().activeInHierarchy() && world().input().GetKeyDown(engine::Key::Escape))
        OnClick_BTN_Resume();
}

void UI_Ingame::OnApplicationPause(bool paused) {
    // Coming back to the application does not resume the run; the player does that from the panel.
    if (paused) OnClick_BTN_Pause();
}

void UI_Ingame::ShowDigit(IngameSpriteType type) {
    if (auto* image = img_continueTime.get()) image->sprite = PoolSprite(type);
}

// Reads the digit back from the sprite on display, so the answer is what the player sees. It is 0
// when the popup is hidden or shows another picture.
int UI_Ingame::ShownCountdownDigit() const {
    auto* popup = obj_Popup_continue.get();
    auto* image = img_continueTime.get();
    if (!popup || !popup->activeInHierarchy() || !image || !image->sprite) return 0;
    if (image->sprite == PoolSprite(Sprite::NUM_3)) return 3;
    if (image->sprite == PoolSprite(Sprite::NUM_2)) return 2;
    if (image->sprite == PoolSprite(Sprite::NUM_1)) return 1;
    return 0;
}

void UI_Ingame::ChageBestScore() {
    // The effects start once per run; SetScoreFont and CheckResetUI clear the flag for the next
    // one.
    if (isBest) return;
    SetScoreFontOf(txt_score.get(), FontManager::kScoreFontBest);
    if (auto* anim = txt_bestAnim.get()) anim->SetEnabled(true);
    isBest = true;
    if (auto* particle = obj_bestParticle.get()) {
        // Initialize and CheckResetUI leave the particles inactive, so they are switched on before
        // they play.
        particle->gameObject().SetActive(true);
        particle->Play();
    }
}

void UI_Ingame::SetScoreFont() {
    SetScoreFontOf(txt_score.get(), FontManager::kScoreFontNormal);
    isBest = false;
}

// Takes back the record effects and the gauge for a restart, during which the screen stays enabled
// and Initialize does not run.
void UI_Ingame::CheckResetUI() {
    SetScoreFontOf(txt_score.get(), FontManager::kScoreFontNormal);
    if (auto* anim = txt_bestAnim.get()) anim->SetEnabled(false);
    if (auto* particle = obj_bestParticle.get()) {
        particle->Stop();
        particle->gameObject().SetActive(false);
    }
    isBest = false;
    SetMirnModeGauge(false);
}

void UI_Ingame::PlayCoinPartice(float /*time*/) {
    if (auto* particle = obj_coinParticle.get()) particle->Play();
}

void UI_Ingame::AddMirnGauge(float newValue) {
    auto* data = GameData::instance();
    const int32_t needed = data ? data->MirnModeNum : GameData::Defaults::MirnModeNum;
    // The target is a fill level and not an increment: 3 out of 10 needed gives 0.3. A needed
    // count of zero or less is taken as 1 to avoid dividing by zero.
    StartSequence(StartAddMirnGauge(newValue / static_cast<float>(needed > 0 ? needed : 1)),
                  "StartAddMirnGauge");
}

engine::Sequence UI_Ingame::StartAddMirnGauge(float target) {
    co_await engine::OverSeconds(chargeTime, engine::TimeStream::Real, [this, target](float t) {
        // Each step starts from the value already reached and covers the share t of what is left:
        // from 0.2 towards 0.6, t = 0.5 gives 0.4, and t = 1 lands on the target.
        curGaugeValue += (target - curGaugeValue) * t;
        if (auto* gauge = img_gauge.get()) gauge->fillAmount = curGaugeValue;
        // A full gauge turns active, which stops every filling, this one included.
        if (curGaugeValue >= 0.99f) SetMirnModeGauge(true);
    });
    co_await engine::NextFrame();
}

void UI_Ingame::SetMirnModeGauge(bool isMirn) {
    if (isMirn) {
        // A filling still under way would write the same fill amount as the drain started below.
        StopSequence("StartAddMirnGauge");
        if (auto* gauge = img_gauge.get()) {
            gauge->fillAmount = 1.0f;
            gauge->sprite = PoolSprite(Sprite::MIRN_GAUGE_ON);
            if (auto* shimmer = gaugeAni.get()) shimmer->SetEnabled(true);
        }
        if (auto* icon = img_icon.get()) icon->sprite = PoolSprite(Sprite::MIRN_ICON_ON);
        // A drain already running is replaced, so that two never empty the gauge together.
        StopSequence("DecreaseMirnGauge");
        StartSequence(DecreaseMirnGauge(), "DecreaseMirnGauge");
    } else {
        // The drain comes through here itself when it runs out, so the sequence stopped may be the
        // caller.
        StopSequence("DecreaseMirnGauge");
        if (auto* gauge = img_gauge.get()) {
            if (auto* shimmer = gaugeAni.get()) shimmer->SetEnabled(false);
            // The running value is cleared along with the picture, or the next filling would start
            // from a full gauge.
            curGaugeValue = 0.0f;
            gauge->fillAmount = 0.0f;
            gauge->sprite = PoolSprite(Sprite::MIRN_GAUGE);
        }
        if (auto* icon = img_icon.get()) icon->sprite = PoolSprite(Sprite::MIRN_ICON);
    }
}

engine::Sequence UI_Ingame::DecreaseMirnGauge() {
    // The gauge stays full for half a second before it starts to empty.
    co_await engine::WaitForSeconds(0.5f);
    float elapsed = 0.0f;
    auto* run = IngameManager::instance();
    const float length = run ? run->timeMaxMirnMode : 5.0f;
    for (;;) {
        // The drain step, held while the run is paused.
        for (;;) {
            // Looked up anew after each wait, since the run manager may have changed in the
            // meantime.
            run = IngameManager::instance();
            if (!(run && run->GetPause())) break;
            co_await engine::NextFrame();
        }
        // Drain and check alternate frame by frame, hence the doubled step.
        elapsed += 2.0f * world().time().unscaledDeltaTime();
        // With a length of 5, an elapsed time of 1 leaves 0.8. The last step may go past the
        // length, hence the floor at zero.
        if (auto* gauge = img_gauge.get()) gauge->fillAmount = std::max(0.0f, 1.0f - elapsed / length);
        co_await engine::NextFrame();
        if (elapsed >= length) {
            SetMirnModeGauge(false);
            co_await engine::NextFrame();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Sequence UI_Ingame::AnimationMoveTitle() {
    // The title travels for at most a second and then stays where it came to rest.
    const float travel = std::min(titleMoveTime, 1.0f);
    // A time of zero or less leaves the title where it stands.
    if (travel <= 0.0f) co_return;
    co_await engine::OverSeconds(travel, engine::TimeStream::Real, [this, travel](float t) {
        // The distance shrinks with the travel time: for half a second, t = 1 puts the title at
        // -380 instead of -760.
        if (auto* title = titleRect.get()) title->anchoredPosition.x = -760.0f * t * travel;
    });
}

void UI_Ingame::OnClick_BTN_Pause() {
    auto* gc = GameController::instance();
    if (gc) {
        if (auto* player = gc->m_Player.get()) {
            // A run whose player has died cannot be paused.
            const auto state = player->GetStatus();
            if (state == EnumExpression::Player_State::DEADBYCOL ||
                state == EnumExpression::Player_State::DEADBYDROP)
                return;
        }
    }
    // A second pause (the window losing focus with the popup open) must not back up the frozen speed.
    if (isPause) return;
    if (auto* sound = SoundManager::instance()) sound->Pause();
    PlayButtonSound();
    isPause = true;
    Analytics(Scene::INGAME, Event::ingame_paused);
    if (auto* run = IngameManager::instance()) {
        // Saved before the time scale goes to zero, as the frozen speed would be of no use to
        // Resume, which applies the speed again.
        run->BackupCurrentSpeed();
        run->SetPause(true);
        run->SetTimeScale(0.0f);
    }
    SetActivePopup(true, PopupType::Pause);
}

// Slides the pause panel out; the choice is carried out once it has left the screen. Without a sliding
// panel the choice is carried out at once.
static void ClosePausePanel(UI_Ingame& screen) {
    if (auto* curve = screen.popup_pause_curve.get()) {
        // A press while the panel is already sliding out starts no second slide and so no second
        // callback.
        if (curve->isClosing()) return;
        // The screen may be gone by the time the slide ends, so the callback holds a reference it
        // can check instead of a plain pointer.
        engine::Ref<UI_Ingame> self(&screen);
        curve->InActivePopup([self](engine::GameObject*) {
            if (auto* s = self.get()) s->PausePopupClosedCallback();
        });
        return;
    }
    screen.PausePopupClosedCallback();
}

void UI_Ingame::OnClick_BTN_Resume() {
    // The back key arrives here as well as the button, and without a pause there is nothing to
    // resume.
    if (!isPause) return;
    PlayButtonSound();
    selectedBtn = PauseBtn::btn_continue;
    Analytics(Scene::PAUSE, Event::paused_continue);
    ClosePausePanel(*this);
}

void UI_Ingame::OnClick_BTN_Restart() {
    if (!isPause) return;
    // Comes before the button sound, so that stopping the run's sounds does not cut it off.
    if (auto* sound = SoundManager::instance()) sound->StopSound();
    PlayButtonSound();
    Analytics(Scene::PAUSE, Event::paused_restart);
    selectedBtn = PauseBtn::btn_restart;
    ClosePausePanel(*this);
}

void UI_Ingame::OnClick_BTN_Home() {
    if (!isPause) return;
    if (auto* sound = SoundManager::instance()) sound->StopSound();
    PlayButtonSound();
    Analytics(Scene::PAUSE, Event::paused_home);
    selectedBtn = PauseBtn::btn_home;
    ClosePausePanel(*this);
}

void UI_Ingame::PausePopupClosedCallback() {
    engine::Ref<UI_Ingame> self(this);
    auto* ui = UIController::instance();
    switch (selectedBtn) {
        case PauseBtn::btn_restart:
            if (ui) {
                // The restart waits for the fade to call back, and the reference is checked then
                // because the screen may have gone.
                ui->SetFadeInOut(
                    UIController::FadeType::FadeIn,
                    [self] {
                        if (auto* s = self.get()) s->Restart();
                    },
                    true);
            }
            break;
        case PauseBtn::btn_home:
            if (ui) {
                ui->SetFadeInOut(
                    UIController::FadeType::FadeIn,
                    [self] {
                        if (auto* s = self.get()) s->GoHome();
                    },
                    true);
            }
            break;
        case PauseBtn::btn_continue:
            Resume();
            break;
        case PauseBtn::btn_none:
            break;
    }
    // Cleared whatever the choice, or the next pause would be turned away as a second one.
    isPause = false;
}

void UI_Ingame::Resume() {
    if (auto* sound = SoundManager::instance()) sound->Resume();
    auto* run = IngameManager::instance();
    if (run) run->SetPause(false);
    SetActivePopup(false, PopupType::Pause);
    // The speed comes back last, so the run does not move behind a panel still on screen.
    if (run) run->ApplySpeed();
}

void UI_Ingame::Restart() {
    // A gauge drain or countdown left running would carry over into the new run.
    StopAllSequences();
    SetActivePopup(false, PopupType::Pause);
    CheckResetUI();
    // The screen stays shown through this restart, so its enable-time set-up does not run again: the
    // new run's continue offer must still start from the full countdown.
    continueTime = 4.0f;
    ShowDigit(Sprite::NUM_3);
    // Comes after the widgets are reset, so the new run starts with a clean screen.
    if (auto* gc = GameController::instance()) gc->Restart();
}

void UI_Ingame::GoHome() {
    // The widgets are not reset on this path; Initialize does that when the screen is next
    // enabled.
    StopAllSequences();
    SetActivePopup(false, PopupType::Pause);
    if (auto* gc = GameController::instance()) gc->GoHome();
}

void UI_Ingame::SetActivePopup(bool isActive, PopupType type) {
    auto* container = obj_Popup.get();
    // The container comes on first, so that a panel switched on below is active in the hierarchy
    // at once.
    if (isActive && container && !container->activeSelf()) container->SetActive(true);
    auto* pause = obj_Popup_Pause.get();
    auto* cont = obj_Popup_continue.get();
    auto* close = obj_btn_close.get();
    if (type == PopupType::Continue) {
        if (cont) cont->SetActive(isActive);
        if (close) close->SetActive(isActive);
        // The two panels take turns. On closing, this sets the other one active, but it stays out
        // of sight because the container is switched off at the end.
        if (pause) pause->SetActive(!isActive);
        if (isActive) {
            // A new offer starts with its countdown free, whatever an earlier ad left behind.
            isShowingAd = false;
            // Two countdowns at once would take the time off twice per frame.
            StopSequence("CheckTimeContinuePopup");
            StartSequence(CheckTimeContinuePopup(), "CheckTimeContinuePopup");
            PlayEffect(SoundPlayer::Sound::CONTINUE_COUNT);
        } else {
            // When time runs out the countdown itself makes this call, and it returns right after.
            StopSequence("CheckTimeContinuePopup");
        }
        SetCoinButton();
    } else {
        if (isActive) {
            // Until a button is pressed, the close callback has no choice to carry out.
            selectedBtn = PauseBtn::btn_none;
            if (auto* sound = SoundManager::instance()) sound->Pause();
        } else {
            if (auto* sound = SoundManager::instance()) sound->Resume();
        }
        if (pause) pause->SetActive(isActive);
        if (cont) cont->SetActive(!isActive);
        if (close) close->SetActive(!isActive);
    }
    if (container) container->SetActive(isActive);
}

void UI_Ingame::SetCoinButton() {
    auto* popup = obj_Popup_continue.get();
    if (!popup) return;
    auto* gc = GameController::instance();
    // Without a controller there is no purse to pay from, so the button is disabled.
    const bool affordable = gc && gc->GetMyCoin() >= RetryPrice();
    if (auto* buttonObject = popup->Find("grp_button/btn_coin")) {
        if (auto* image = buttonObject->GetComponent<engine::Image>())
            image->sprite = PoolSprite(affordable ? Sprite::BTN_Y : Sprite::BTN_Y_B);
        if (auto* button = buttonObject->GetComponent<engine::Button>()) button->interactable = affordable;
    }
    auto* data = GameData::instance();
    const engine::Color dim = data ? data->alpha_half : GameData::Defaults::alpha_half;
    const engine::Color tint = affordable ? engine::Color::White() : dim;
    // The button's label, coin and price are separate graphics, so each has to be dimmed along
    // with it.
    for (const char* child : {"grp_button/btn_coin/txt_confirm", "grp_button/btn_coin/img_coin",
                              "grp_button/btn_coin/txt_coin"}) {
        if (auto* object = popup->Find(child)) {
            if (auto* graphic = object->GetComponent<engine::Graphic>()) graphic->color = tint;
        }
    }
}

engine::Sequence UI_Ingame::CheckTimeContinuePopup() {
    for (;;) {
        if (!isShowingAd) {
            // The time left is a member, not a local, so that a tap on the popup can shorten it.
            // It stands still while an ad is showing.
            continueTime -= world().time().deltaTime();
            const int n = static_cast<int>(continueTime);
            if (continueTime < 1.0f) {
                ShowDigit(Sprite::NUM_1);
                SetActivePopup(false, PopupType::Continue);
                // The popup is closed before the change of status, so it does not stay over the
                // result screen.
                if (auto* gc = GameController::instance())
                    gc->SetStatus(GameController::GameStatus::Result, false);
                co_return;
            }
            // The fraction is cut off: 3.4 shows 3, 2.9 shows 2 and 1.5 shows 1.
            const Sprite digit = n > 2 ? Sprite::NUM_3 : (n == 2 ? Sprite::NUM_2 : Sprite::NUM_1);
            auto* image = img_continueTime.get();
            // The tick sounds in the frame the digit changes. The first digit is already in place
            // when the popup opens, so SetActivePopup plays its tick.
            if (image && image->sprite != PoolSprite(digit)) {
                PlayEffect(SoundPlayer::Sound::CONTINUE_COUNT);
                ShowDigit(digit);
            }
        }
        co_await engine::NextFrame();
    }
}

void UI_Ingame::OnClick_BTN_UseCoin() {
    PlayButtonSound();
    auto* gc = GameController::instance();
    const int32_t price = RetryPrice();
    // The purse is checked again at the press, whatever state the button was left in.
    if (!gc || gc->GetMyCoin() < price) return;
    Analytics(Scene::CONTINUE, Event::continue_bt_coin);
    gc->AddMyCoin(-price);
    SetOneMorePlay();
}

void UI_Ingame::OnClick_BTN_ShowAD() {
    PlayButtonSound();
    // Set before the request, because a failure may be reported during the call itself and must
    // have the last word.
    isShowingAd = true;
    engine::Ref<UI_Ingame> self(this);
    // Success leaves the countdown held, so the offer cannot run out before Update grants the
    // continue.
    auto onSuccess = [self] {
        if (auto* s = self.get()) s->recieveComplete = true;
    };
    auto onFailure = [self] {
        if (auto* s = self.get()) s->isShowingAd = false;
    };
    if (auto* ads = AdMobManager::instance()) {
        ads->ShowRewardBasedVideo(onSuccess, onFailure);
    } else {
        onFailure();
    }
}

void UI_Ingame::OnClick_BTN_ContinueClose() {
    Analytics(Scene::CONTINUE, Event::continue_screen_tap);
    // A tap takes off a second but stops at 1: 3.4 becomes 2.4 and 1.5 becomes 1. From exactly 1
    // the countdown's next step ends the offer.
    if (continueTime > 0.0f) continueTime = std::max(continueTime - 1.0f, 1.0f);
}

// The common end of paying with coins and of watching an ad: the run goes on, the offer closes and
// the continue is counted.
void UI_Ingame::SetOneMorePlay() {
    if (auto* gc = GameController::instance()) gc->OneMore();
    SetActivePopup(false, PopupType::Continue);
    auto& save = SaveLoad::data();
    save.continuePlayCount = SaveFields::continuePlayCount.Add(save.continuePlayCount, 1);
    // Tested for equality, so the report goes out on the tenth continue and is not repeated on
    // later ones.
    if (save.continuePlayCount == 10) {
        if (auto* achievements = AchivementManager::instance())
            achievements->ReportProgressAchivement(EnumExpression::AchivementType::second_chance, 100.0);
    }
}

}  // namespace pimoly
