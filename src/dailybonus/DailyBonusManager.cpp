/*
 * Drives the bonus scene as a chain of timed phases. SetStatus runs a phase's entry steps and
 * starts a sequence that leads on to the next: ready to ingame after one second, ingame to end
 * after the play time, and end to GoMain two seconds later behind a fade. Update moves the map and
 * the runner only while m_status is ingame. Start looks up the HUD before it enters ready, because
 * the start notice is shown through ui_object.
 */
#include "dailybonus/DailyBonusManager.h"

#include "game/GameController.h"
#include "game/GameData.h"
#include "game/SceneLoadManager.h"
#include "persistence/SaveLoad.h"
#include "resources/SoundManager.h"
#include "runner/PlayerController.h"
#include "ui/RunScreens.h"
#include "ui/UIController.h"
#include "world/MapController.h"

namespace pimoly {

namespace {
using GameStatus = GameControllerEnums::GameStatus;
using FadeType = UIControllerEnums::FadeType;

float PlayTime() {
    auto* data = GameData::instance();
    return data ? data->dailyBonusPlayTime.GetValue() : GameData::Defaults::dailyBonusPlayTime;
}
}  // namespace

void DailyBonusManager::Awake() {
    s_instance = this;
}

void DailyBonusManager::Start() {
    if (auto* ui = UIController::instance()) {
        if (engine::GameObject* screen = ui->GetUI(GameStatus::DailyBonus))
            ui_object = screen->GetComponent<DailyBonusHud>();
    }
    SetStatus(BonusStatus::ready);
    if (auto* gc = GameController::instance()) player = gc->m_Player.get();
}

void DailyBonusManager::Update() {
    if (m_status != BonusStatus::ingame) return;
    if (auto* map = MapController::instance()) map->UpdateScroll();
    if (auto* runner = player.get()) runner->UpdatePosition();
}

void DailyBonusManager::SetMapEffect(int32_t type) {
    if (auto* map = MapController::instance()) map->SetEffectMirnMode(type);
}

// m_status still holds the old phase until the last line, so the first two checks hide the notice
// of the phase being left before the switch shows a new one.
void DailyBonusManager::SetStatus(BonusStatus newstatus) {
    if (m_status == BonusStatus::end) OnOffUIObject(false, DailyToastPopupType::End);
    if (m_status == BonusStatus::ready) OnOffUIObject(false, DailyToastPopupType::Start);
    switch (newstatus) {
        case BonusStatus::ready:
            OnOffUIObject(true, DailyToastPopupType::Start);
            StartSequence(StatusAfter(1.0f, BonusStatus::ingame), "ready");
            SetMapEffect(1);
            break;
        case BonusStatus::ingame:
            if (auto* sound = SoundManager::instance()) sound->PlayBGMSound(SoundPlayer::BGM::MIRN_BGM, true);
            // The timer that ends the run and the length given to the HUD both come from
            // PlayTime(), so they agree.
            StartSequence(StatusAfter(PlayTime(), BonusStatus::end), "ingame");
            if (auto* screen = ui_object.get()) screen->CheckTimePlay(PlayTime());
            SetMapEffect(2);
            break;
        case BonusStatus::end:
            OnOffUIObject(true, DailyToastPopupType::End);
            StartSequence(LeaveAfter(2.0f), "end");
            SetMapEffect(1);
            break;
        case BonusStatus::none:
            break;
    }
    m_status = newstatus;
}

engine::Sequence DailyBonusManager::StatusAfter(float seconds, BonusStatus next) {
    co_await engine::WaitForSeconds(seconds);
    SetStatus(next);
}

engine::Sequence DailyBonusManager::LeaveAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    auto* ui = UIController::instance();
    // With no UI there is no fade to call back, so GoMain is called directly; otherwise the scene
    // would never be left.
    if (!ui) {
        GoMain();
        co_return;
    }
    // The callback runs later and this component may be gone by then, so it holds a Ref and checks
    // it.
    engine::Ref<DailyBonusManager> self(this);
    ui->SetFadeInOut(
        FadeType::FadeIn,
        [self] {
            if (auto* manager = self.get()) manager->GoMain();
        },
        true);
}

void DailyBonusManager::OnOffUIObject(bool isActive, DailyToastPopupType type) {
    if (auto* screen = ui_object.get()) screen->SetActive(isActive, type);
}

void DailyBonusManager::GoMain() {
    SetStatus(BonusStatus::none);
    PlayerController* runner = player.get();
    if (runner) runner->gameObject().SetActive(false);
    if (auto* loader = SceneLoadManager::instance()) {
        loader->LoadSceneAsync("game", [] {
            if (auto* ui = UIController::instance()) ui->SetFadeInOut(FadeType::FadeOut, nullptr, true);
        });
    }
    if (runner) runner->ChangePlayerObject(PlayerControllerEnums::CharacterName::Tamo);
    // EnterMain switches the runner turned off above back on, and Main is then the status the next
    // scene's controller takes over.
    if (auto* gc = GameController::instance()) gc->SetStatus(GameStatus::Main, false);
    SaveLoad::Save(false);
}

}  // namespace pimoly
