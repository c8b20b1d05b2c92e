/*
 * Runs the game-over screen: it shows the run's distance and how it compares with the leaderboard,
 * celebrates a new record, offers coins for a rewarded video, and leads on to home, restart, shop
 * or sharing. Becoming enabled drives the set-up, but the set-up and the play count do nothing
 * until isStarted is true. The video's reward takes two steps: the ad callback pays and saves the
 * coins and raises a flag, and the next Update sees the flag and refreshes the display. The exits
 * share one latch, so a single showing starts at most one fade. Managers and scene references are
 * looked up at each use and null-checked, so a missing one skips its step.
 */
#include "screens/UI_Result.h"

#include "platform/Messages.h"

#include <cmath>
#include <cstdio>

#include "game/GameController.h"
#include "game/GameData.h"
#include "game/IngameManager.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveLoad.h"
#include "platform/Input.h"
#include "platform/NumericCast.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiParticles.h"
#include "resources/LocaleManager.h"
#include "resources/SoundManager.h"
#include "runner/PlayerController.h"
#include "screens/UI_Ingame.h"
#include "services/AchivementData.h"
#include "services/AchivementManager.h"
#include "services/AdMobManager.h"
#include "services/FirebaseManager.h"
#include "services/SocialManager.h"
#include "ui/UIController.h"

namespace pimoly {

namespace {

using Sound = SoundPlayer::Sound;
using Scene = FirebaseManager::SceneViewType;
using Event = FirebaseManager::EventType;
using Achivement = EnumExpression::AchivementType;

void Analytics(Scene scene, Event event) {
    if (auto* a = FirebaseManager::instance()) a->AnalyticsAddEvent(scene, event);
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Gives 0 when there is no run, so the distance label and the share text still get a number.
double RunScore() {
    auto* run = IngameManager::instance();
    return run ? run->GetCurrentScore() : 0.0;
}

// Without a controller this is false, and the screen takes its ordinary game-over form.
bool IsNewRecord() {
    auto* gc = GameController::instance();
    return gc && gc->isNewRecord;
}

// The leaderboard's top as last loaded when the run started; nothing while no valid answer came, nor when
// the player is alone on the board (a standing against oneself, or against nobody, says nothing).
std::optional<double> LeaderboardTop() {
    auto* services = AchivementManager::instance();
    if (!services || !services->loadedLeaderboardInfo || !services->LeaderBoardHasOthers())
        return std::nullopt;
    return static_cast<double>(services->LeaderBoardTopScore());
}

// A new best goes to the leaderboard only from a run played at the speeds the game itself set.
void ReportBestScore() {
    auto* services = AchivementManager::instance();
    auto* gc = GameController::instance();
    auto* run = IngameManager::instance();
    if (!services || !gc || !run) return;
    const double score = run->GetCurrentScore();
    if (!gc->playIntegrity.Passes(score, run->ScoreRate())) return;
    services->ReportScore(score, AchivementData::GetLeaderboardID());
}

// Progress is passed as the full 100.0 each time. Nothing here remembers earlier reports, so the
// same achievement can be sent again after each run.
void Report(Achivement type) {
    if (auto* services = AchivementManager::instance()) services->ReportProgressAchivement(type, 100.0);
}

}  // namespace

// The score counts hundredths of a metre. A score of 1234567.4 rounds to 1234567, splits into
// 12345 and 67, and replaces each "{0}" in the text with "12,345.67". An empty text stays empty.
std::string FormatShareResult(const std::string& text, double score) {
    // The distance in metres, rounded to two decimals, thousands grouped ("N2").
    const auto hundredths = static_cast<long long>(engine::TruncateToInt<int64_t>(std::round(score)));
    const long long whole = hundredths / 100;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", whole);
    std::string grouped;
    const std::string plain = digits;
    // A comma goes in wherever the digits still to come are a multiple of three. For "12345" that
    // is at i = 2, with three left, giving "12,345"; the test i > 0 prevents a leading comma in
    // "123".
    for (size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && (plain.size() - i) % 3 == 0) grouped += ',';
        grouped += plain[i];
    }
    // The two-digit padding matters: 1205 must read "12.05", not "12.5".
    char cents[8];
    std::snprintf(cents, sizeof cents, ".%02lld", hundredths % 100);
    grouped += cents;
    std::string out = text;
    // Each search resumes after the number just inserted, so replaced text is not scanned again.
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + grouped.size()))
        out.replace(at, 3, grouped);
    return out;
}

// Tells how far the run fell short of the top score, in percent. With 7500 against 10000 it gives
// 25, shown as "25.0%" and marked nearTop because it is under 50.
ResultStanding ComputeStanding(double score, double topScore) {
    // A top score of zero becomes 1 to avoid dividing by zero.
    const float top = topScore == 0.0 ? 1.0f : static_cast<float>(topScore);
    float d = (1.0f - static_cast<float>(score) / top) * 100.0f;
    ResultStanding standing;
    // A run that equals or beats the top would give zero or a negative gap, so it is shown as
    // 0.01. Gaps under 1 print with two decimals for the same reason: one decimal would turn 0.01
    // into "0.0%".
    if (d <= 0.0f) d = 0.01f;
    standing.percent = d;
    standing.nearTop = d < 50.0f;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, d < 1.0f ? "%.2f%%" : "%.1f%%", static_cast<double>(d));
    standing.text = buffer;
    return standing;
}

const engine::MessageTable& UI_Result::Messages() const {
    // Sent by name: the screen controller when the shop closes, the reward animation at its coin frame.
    static const engine::MessageTable table = engine::MessageTable::For<UI_Result>({
        {"SetCoinInfo", &UI_Result::SetCoinInfo},
        {"SetShopButton", &UI_Result::SetShopButton},
        {"OnRewardCoinEffect", &UI_Result::OnRewardCoinEffect},
    });
    return table;
}

void UI_Result::Start() {
    // A screen built as started has already been set up by its first showing.
    if (isStarted) return;
    // This must be set before Initialize, which returns at once while it is false.
    isStarted = true;
    Initialize();
}

void UI_Result::OnEnable() {
    // Opens the exits again. GoHome and the restart button set this latch, and it would otherwise
    // still block them when the screen is shown for the next run.
    leaving_ = false;
    Initialize();
    CheckAchivement();
}

void UI_Result::Update() {
    // The reward is picked up here, not in the ad's callback, so the button, labels and animation
    // change during the screen's own update.
    if (recieveComplete) GetRewardCoin();
    // The shop over the result takes the back key for itself.
    auto* ui = UIController::instance();
    const bool shopShown = ui && ui->obj_shop && ui->obj_shop->activeInHierarchy();
    if (world().input().GetKeyDown(engine::Key::Escape) && !shopShown) GoHome();
}

// Brings the whole screen back to its state for a fresh result. It has to undo what the last
// showing left behind, such as an open share popup or a bonus button already used up.
void UI_Result::Initialize() {
    if (!isStarted) return;
    SetCoinInfo();
    SetSharePopup(false);
    SetBonusCoin(true);
    SetShopButton();
    SetScore();
}

// Counts one play for each enabling of a started screen, so enabling it twice for one run would
// count two.
void UI_Result::CheckAchivement() {
    if (!isStarted) return;
    auto& record = SaveLoad::data();
    record.playCount = SaveFields::playCount.Add(record.playCount, 1);
    // The bands do not overlap: plays 1 to 99 report the first achievement and play 100 onwards
    // the second. The best score works alike, so a best of exactly 100000 reports marathon and not
    // sprinter.
    if (record.playCount >= 1 && record.playCount <= 99) Report(Achivement::new_challenger);
    if (record.playCount >= 100) Report(Achivement::tamo_the_veteran);
    auto* gc = GameController::instance();
    const double best = gc ? gc->bestScore() : 0.0;
    if (best >= 10000.0 && best < 100000.0) Report(Achivement::sprinter);
    if (best >= 100000.0) Report(Achivement::marathon);
    if (auto* player = gc ? gc->m_Player.get() : nullptr; player && player->IsMirnMode())
        Report(Achivement::goodbye_mirn);
    SaveLoad::Save(false);
}

// Each branch sets both the record parts and the game-over parts, since the screen is reused and
// the previous run may have ended the other way.
void UI_Result::SetScore() {
    auto* sounds = SoundManager::instance();
    if (IsNewRecord()) {
        SetShown(obj_bestmirn.get(), true);
        if (auto* art = obj_gameovermirn.get()) art->gameObject().SetActive(false);
        if (auto* title = sp_gameover.get()) title->gameObject().SetActive(false);
        if (auto* title = sp_bestscore.get()) {
            title->gameObject().SetActive(true);
            if (title->HasClip("bestRecord")) title->SetAnimation(0, "bestRecord", true);
        }
        SetShown(obj_best_effect.get(), true);
        if (auto* paper = obj_best_effect_paper.get()) {
            paper->SetActive(true);
            if (sounds) {
                sounds->PlaySound(Sound::RESULT_BESTSCORE_LOOP, true);
                sounds->PlaySound(Sound::RESULT_BESTSCORE);
            }
        }
        ReportBestScore();
    } else {
        SetShown(obj_bestmirn.get(), false);
        if (auto* art = obj_gameovermirn.get()) {
            art->gameObject().SetActive(true);
            art->sprite = PoolSprite(ResultSpriteType::GAMEOVER_TAMO);
        }
        if (auto* title = sp_bestscore.get()) title->gameObject().SetActive(false);
        if (auto* title = sp_gameover.get()) {
            title->gameObject().SetActive(true);
            if (title->HasClip("gameover")) title->SetAnimation(0, "gameover", false);
        }
        if (sounds) sounds->PlaySound(Sound::RESULT_GAMEOVER);
        SetShown(obj_best_effect.get(), false);
        SetShown(obj_best_effect_paper.get(), false);
    }
    SetStanding(LeaderboardTop());
    if (auto* label = txt_score.get()) label->SetText(FormatDistance(RunScore()));
}

// An empty topScore means there is no standing to show: the rank group is hidden, and the distance
// moves to ScorePos[1] and grows from size 48 to 54.
void UI_Result::SetStanding(std::optional<double> topScore) {
    auto* score = txt_score.get();
    auto* scoreRect = score ? score->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    const bool known = topScore.has_value();
    SetShown(grp_topRank.get(), known);
    if (known) {
        if (auto* rankScore = txt_rankscore.get()) {
            const ResultStanding standing = ComputeStanding(RunScore(), *topScore);
            const engine::Color colour = standing.nearTop ? top_rank_color : low_rank_color;
            rankScore->SetText(standing.text);
            rankScore->color = colour;
            if (auto* rank = txt_rank.get()) rank->color = colour;
        }
    }
    if (scoreRect) scoreRect->anchoredPosition = ScorePos[known ? 0 : 1];
    if (score) score->fontSize = known ? 48.0f : 54.0f;
}

// Active offers the video reward, inactive greys the button out and stops it taking presses. If
// the marker or the label is missing, nothing changes, rewardCoin included.
void UI_Result::SetBonusCoin(bool isActive) {
    auto* marker = obj_bonus.get();
    auto* label = txt_bonusCoin.get();
    if (!marker || !label) return;
    auto* button = obj_bonusCoin.get();
    engine::GameObject* buttonObject = button ? &button->gameObject() : nullptr;
    auto child = [&](const char* name) { return buttonObject ? buttonObject->Find(name) : nullptr; };
    auto setSprite = [](engine::GameObject* object, std::shared_ptr<const engine::Sprite> sprite) {
        if (auto* image = object ? object->GetComponent<engine::Image>() : nullptr)
            image->sprite = std::move(sprite);
    };
    auto tint = [](engine::GameObject* object, engine::Color colour) {
        if (auto* text = object ? object->GetComponent<engine::Text>() : nullptr) text->color = colour;
    };
    setSprite(buttonObject, PoolSprite(isActive ? ResultSpriteType::BTN_Y : ResultSpriteType::BTN_Y_B));
    if (button) button->interactable = isActive;
    setSprite(child("img_coin"),
              PoolSprite(isActive ? ResultSpriteType::COIN_M : ResultSpriteType::COIN_OFF));
    setSprite(child("img_movie"),
              PoolSprite(isActive ? ResultSpriteType::MOV_ICON2 : ResultSpriteType::MOV_ICON_OFF));
    tint(child("txt_get"), isActive ? top_rank_color : low_rank_color);
    tint(child("txt_coin"), isActive ? engine::Color::White() : low_rank_color);
    // The amount is fixed when the offer is made, five times the base on a new record: a base of
    // 100 offers 500. Switching off leaves rewardCoin as it was, because GetRewardCoin still reads
    // it afterwards.
    if (isActive) {
        auto* data = GameData::instance();
        const int32_t base = data ? data->resultBonusCoin : GameData::Defaults::resultBonusCoin;
        rewardCoin = SafeInt(IsNewRecord() ? base * 5 : base);
        label->SetText(std::to_string(rewardCoin.GetValue()));
        marker->SetActive(IsNewRecord());
    } else {
        marker->SetActive(false);
    }
}

void UI_Result::SetSharePopup(bool isActive) {
    SetShown(obj_popup_share.get(), isActive);
    SetShown(obj_popup_shareBtn.get(), isActive);
}

void UI_Result::SetCoinInfo() {
    auto* gc = GameController::instance();
    if (auto* label = txt_coin.get(); label && gc) label->SetText(std::to_string(gc->GetMyCoin()));
}

void UI_Result::SetShopButton() {
    auto* gc = GameController::instance();
    auto* image = obj_btn_shop.get();
    if (!gc || !image) return;
    const auto index = static_cast<size_t>(gc->curSkinType);
    // The skin's number is used directly as the pool index, so the skin order must match the shop
    // sprites at the front of the pool. A skin beyond SHOP_TIGER keeps the current picture.
    if (index <= static_cast<size_t>(ResultSpriteType::SHOP_TIGER)) image->sprite = resultSpritePool[index];
}

// Does nothing after an ordinary run, so a call with true cannot light the record effects there.
void UI_Result::SetActiveBestScoreEffect(bool isActive) {
    if (!IsNewRecord()) return;
    SetShown(ptcBestscoreEffect.get(), isActive);
    SetShown(ptcBestscorePaperEffect.get(), isActive);
}

// Pays the amount offered on the button, then leaves the visible part to the next Update through
// recieveComplete.
void UI_Result::CompleteRewardVideo() {
    if (auto* gc = GameController::instance()) gc->AddMyCoin(rewardCoin.GetValue());
    recieveComplete = true;
    // Paid coins are kept at once: a closed tab or a killed app must not take them back.
    SaveLoad::Save(false);
}

void UI_Result::GetRewardCoin() {
    // Cleared first so that one reward plays its animation and logs its event once, not on every
    // frame.
    recieveComplete = false;
    SetBonusCoin(false);
    if (auto* label = text_coinReward.get()) label->SetText(std::to_string(rewardCoin.GetValue()));
    if (auto* animator = getcoinAnim.get()) animator->SetTrigger("getcoin");
    SetCoinInfo();
    Analytics(Scene::GAMEOVER, Event::result_bt_ad);
}

// Reached by name through the message table, so the particles start at the animation's coin frame
// and not when the reward is paid.
void UI_Result::OnRewardCoinEffect() {
    if (auto* particles = particleGetcoinEffect.get()) particles->Play();
}

void UI_Result::OnClick_BTN_Home() {
    auto* sounds = SoundManager::instance();
    if (sounds) {
        // Stopping comes before the click, as the other order could cut the click off too.
        sounds->StopSound();
        sounds->PlayBTNSound();
    }
    Analytics(Scene::GAMEOVER, Event::result_bt_home);
    GoHome();
}

void UI_Result::GoHome() {
    auto* ui = UIController::instance();
    // The latch is set only once there is a controller to run the fade. Without one the press has
    // no effect and a later press can still succeed.
    if (!ui || leaving_) return;
    leaving_ = true;
    ui->SetFadeInOut(
        UIController::FadeType::FadeIn,
        [] {
            // Captures nothing from this screen and finds the controller when it runs, so it does
            // not depend on the screen still existing.
            if (auto* gc = GameController::instance()) gc->GoHome();
        },
        true);
}

void UI_Result::OnClick_BTN_Restart() {
    auto* sounds = SoundManager::instance();
    if (sounds) {
        sounds->StopSound();
        sounds->PlayBTNSound();
    }
    auto* ui = UIController::instance();
    if (!ui || leaving_) return;
    leaving_ = true;
    // The in-game UI is switched on before the fade is requested, while the restart itself waits
    // for the fade's callback.
    ui->SetActiveIngameUI(true, false);
    ui->SetFadeInOut(
        UIController::FadeType::FadeIn,
        [] {
            if (auto* gc = GameController::instance()) gc->Restart();
        },
        true);
}

void UI_Result::OnClick_BTN_Shop() {
    // The record effects are switched off before the shop opens over this screen.
    SetActiveBestScoreEffect(false);
    if (auto* sounds = SoundManager::instance()) sounds->PlayBTNSound();
    Analytics(Scene::GAMEOVER, Event::result_bt_shop);
    if (auto* ui = UIController::instance()) ui->SetActiveShop(true);
}

void UI_Result::OnClick_BTN_Share() {
    if (auto* sounds = SoundManager::instance()) sounds->PlayBTNSound();
    Analytics(Scene::GAMEOVER, Event::result_bt_share);
    SetSharePopup(true);
}

// Common path of the three share buttons. The click and the analytics event happen even when there
// is no social manager to share through.
void UI_Result::Share(SocialManagerEnums::SocialType type, FirebaseManager::EventType event) {
    if (auto* sounds = SoundManager::instance()) sounds->PlayBTNSound();
    Analytics(Scene::GAMEOVER_SHARE, event);
    auto* social = SocialManager::instance();
    if (!social) return;
    auto* locale = LocaleManager::instance();
    const std::string text = locale ? locale->GetLocale(LocaleID::SHARE_RESULT) : std::string();
    social->ShareToService(type, FormatShareResult(text, RunScore()));
}

void UI_Result::OnClick_BTN_Facebook() {
    Share(SocialManager::SocialType::facebook, Event::result_share_facebook);
}

void UI_Result::OnClick_BTN_Twitter() {
    Share(SocialManager::SocialType::twitter, Event::result_share_twitter);
}

void UI_Result::OnClick_BTN_Wirra() {
    Share(SocialManager::SocialType::wirra, Event::result_share_wirra);
}

void UI_Result::OnClick_BTN_Movie() {
    if (auto* sounds = SoundManager::instance()) sounds->PlayBTNSound();
    // The ad finishes later, so its callback asks the Ref for the screen again and pays nothing if
    // that gives null.
    engine::Ref<UI_Result> self(this);
    if (auto* ads = AdMobManager::instance())
        ads->ShowRewardBasedVideo(
            [self] {
                if (auto* screen = self.get()) screen->CompleteRewardVideo();
            },
            nullptr);
}

}  // namespace pimoly
