#include "screens/UI_DailyBonus.h"

#include <cmath>
#include <string>
#include <variant>

#include "game/GameController.h"
#include "game/GameData.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiParticles.h"
#include "world/ImageAnimation.h"

namespace pimoly {

namespace {
float PlayTime() {
    auto* data = GameData::instance();
    return data ? data->dailyBonusPlayTime.GetValue() : GameData::Defaults::dailyBonusPlayTime;
}

void SetLabel(engine::Text* label, std::string text) {
    if (label && label->text() != text) label->SetText(std::move(text));
}

// A whole number of seconds as the label shows it.
std::string Seconds(double seconds) {
    return std::to_string(static_cast<long long>(std::trunc(seconds)));
}
}  // namespace

const engine::MessageTable& UI_DailyBonus::Messages() const {
    static const engine::MessageTable table = engine::MessageTable::For<UI_DailyBonus>({
        {"PlayCoinPartice", &UI_DailyBonus::PlayCoinParticeMessage},
    });
    return table;
}

void UI_DailyBonus::OnEnable() {
    Initialize();
}

void UI_DailyBonus::OnDisable() {
    // The countdown and the bursts still waiting belong to this showing of the screen.
    StopAllSequences();
}

void UI_DailyBonus::Update() {
    SetCoinInfo();
}

void UI_DailyBonus::Initialize() {
    shownCoins_ = -1;
    SetCoinInfo();
    SetLabel(txt_time.get(), Seconds(PlayTime()));
    SetWatchAnimation(false);
    if (auto* start = ui_img_start.get()) start->gameObject().SetActive(false);
    if (auto* end = ui_img_end.get()) end->gameObject().SetActive(false);
    // Hidden outright: the panel's own rule leaves a panel already hidden alone.
    if (auto* warning = obj_warning.get()) warning->SetActive(false);
}

void UI_DailyBonus::SetCoinInfo() {
    auto* gc = GameController::instance();
    if (!gc) return;
    // Every frame: the label is only written when the purse has changed.
    const int32_t coins = gc->GetMyCoin();
    if (coins == shownCoins_) return;
    shownCoins_ = coins;
    SetLabel(txt_coin.get(), std::to_string(coins));
}

void UI_DailyBonus::SetWatchAnimation(bool on) {
    ImageAnimation* watch = img_watch.get();
    if (!watch) return;
    watch->SetEnabled(on);
    // At rest the stopwatch stands upright on its first frame.
    if (!on && !watch->sprites.empty()) {
        if (auto* image = watch->uiImage.get()) image->sprite = watch->sprites.front();
    }
}

void UI_DailyBonus::SetActive(bool isActive, DailyToastPopupType popType) {
    engine::Image* start = ui_img_start.get();
    engine::Image* end = ui_img_end.get();
    if (!start || !end) return;
    engine::Image* notice = popType == DailyToastPopupType::Start ? start : end;
    notice->gameObject().SetActive(isActive);
}

void UI_DailyBonus::SetWarningPanel(bool isActive) {
    engine::GameObject* warning = obj_warning.get();
    if (!warning || warning->activeSelf() == isActive) return;
    warning->SetActive(isActive);
    if (isActive) SetWatchAnimation(true);
}

void UI_DailyBonus::CheckTimePlay(float timeMax) {
    StopSequence("CheckTimeBonusPlay");
    StartSequence(CheckTimeBonusPlay(timeMax), "CheckTimeBonusPlay");
}

engine::Sequence UI_DailyBonus::CheckTimeBonusPlay(float timeMax) {
    SetLabel(txt_time.get(), Seconds(timeMax));
    // Summed in double, as the world sums scaled time, so the label reaches 0 in the frame the run's own
    // timer of the same length ends.
    double runTime = 0.0;
    for (;;) {
        runTime += world().time().deltaTime();
        co_await engine::NextFrame();
        const long long curTime =
            static_cast<long long>(std::trunc(timeMax)) - static_cast<long long>(std::trunc(runTime));
        SetLabel(txt_time.get(), std::to_string(curTime));
        if (curTime == 3) SetWarningPanel(true);
        if (curTime <= 0) {
            co_await engine::NextFrame();
            co_return;
        }
    }
}

void UI_DailyBonus::PlayCoinPartice(float time) {
    if (!obj_coinParticle.get()) return;
    StartSequence(PlayCoinParticleAfter(time), "PlayCoinPartice");
}

void UI_DailyBonus::PlayCoinParticeMessage(const engine::MessageArg& arg) {
    const float* time = std::get_if<float>(&arg);
    PlayCoinPartice(time ? *time : 0.0f);
}

engine::Sequence UI_DailyBonus::PlayCoinParticleAfter(float time) {
    co_await engine::WaitForSeconds(time);
    if (auto* burst = obj_coinParticle.get()) burst->Play();
}

}  // namespace pimoly
