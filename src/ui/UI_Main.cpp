/*
 * Runs the title screen from opening to the start of a run. Opening turns input off and starts a
 * timer that shows the prompt and turns input back on; a start touch is then taken once and leads
 * to StartGame after a delay. The controller's input flag and start_enable together decide whether
 * a touch counts.
 */
#include "ui/UI_Main.h"

#include "game/GameController.h"
#include "platform/ui/UiButton.h"
#include "resources/SoundManager.h"

namespace pimoly {

const engine::MessageTable& UI_Main::Messages() const {
    static const engine::MessageTable table =
        engine::MessageTable::For<UI_Main>({{"OnClick_BTN_Start", &UI_Main::OnClick_BTN_Start}});
    return table;
}

void UI_Main::OnEnable() {
    if (auto* gc = GameController::instance()) gc->inputEable = false;
    Initialize();
}

void UI_Main::Start() {
    isStarted = true;
    Initialize();
}

void UI_Main::Initialize() {
    // OnEnable may come before Start; the prompt timer then waits for Start to call here again.
    if (!isStarted) return;
    if (auto* prompt = obj_start.get()) prompt->SetActive(false);
    // A timer left from an earlier opening would show the prompt too soon.
    StopSequence("ShowTextStart");
    StartSequence(ShowTextStart(2.0f), "ShowTextStart");
}

engine::Sequence UI_Main::ShowTextStart(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (auto* gc = GameController::instance()) gc->inputEable = true;
    if (auto* prompt = obj_start.get()) prompt->SetActive(true);
    co_await engine::NextFrame();
}

void UI_Main::OnApplicationPause(bool paused) {
    if (paused) return;
    auto* gc = GameController::instance();
    // Returning to the app skips what is left of the prompt's wait.
    if (gc && !gc->inputEable) {
        if (auto* prompt = obj_start.get()) prompt->SetActive(true);
        gc->inputEable = true;
    }
}

void UI_Main::OnClick_BTN_Start() {
    auto* gc = GameController::instance();
    if (!gc || !gc->inputEable || !start_enable) return;
    start_enable = false;
    if (auto* sound = SoundManager::instance()) sound->StopSound();
    StartSequence(GoStartAfter(0.5f), "GoStart");
}

engine::Sequence UI_Main::GoStartAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (auto* gc = GameController::instance()) gc->StartGame();
    start_enable = true;
}

}  // namespace pimoly
