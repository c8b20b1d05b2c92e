#include "scenes/Autopilot.h"

#include "game/GameController.h"
#include "game/GameData.h"
#include "platform/Services.h"
#include "platform/automation/Automation.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/UiControls.h"
#include "runner/PlayerController.h"
#include "screens/UI_Main.h"
#include "ui/UIController.h"

namespace pimoly {

void Autopilot::Awake() {
    // The toggle holds a weak reference: a gone autopilot is simply not switched, and the autopilot of a
    // newly loaded scene registers itself.
    if (auto* automation = engine::Services::automation()) {
        engine::Ref<Autopilot> self(this);
        automation->SetAutopilot([self](bool on) {
            if (auto* pilot = self.get()) pilot->active = on;
        });
        if (automation->autopilotPlaysFromStart()) active = true;
    }
}

void Autopilot::PressStart() {
    auto* automation = engine::Services::automation();
    auto* controller = UIController::instance();
    engine::GameObject* menu =
        controller ? controller->GetUI(GameControllerEnums::GameStatus::Main) : nullptr;
    auto* screen = menu ? menu->GetComponent<UI_Main>() : nullptr;
    auto* start = screen ? screen->btn_start.get() : nullptr;
    if (!automation || !start || !start->gameObject().activeInHierarchy()) return;
    // A touch before the start prompt is ignored, so a few a second until one lands is enough.
    const double now = world().time().realtimeSinceStartup();
    if (now < nextStartPress_) return;
    nextStartPress_ = now + 0.25;
    const auto& ui = automation->ui();
    const auto centre = ui.centerOf ? ui.centerOf(start->gameObject()) : std::nullopt;
    if (!centre) return;
    // Only where nothing covers the button (a popup, the daily bonus button).
    for (const engine::GameObject* hit = ui.hitAt ? ui.hitAt(*centre) : nullptr; hit; hit = hit->parent()) {
        if (hit == &start->gameObject()) {
            world().input().QueueTap(*centre);
            return;
        }
    }
}

bool Autopilot::DangerAhead() const {
    const auto* gc = GameController::instance();
    const PlayerController* runner = gc ? gc->m_Player.get() : nullptr;
    auto* physics = world().GetSystem<engine::PhysicsSystem>();
    if (!runner || !physics) return false;
    const GameData* data = GameData::instance();
    // The world and the jump both run on scaled time, so the right distance to take off does not depend
    // on the game speed; only a frame's step grows with it, and the window must be at least that wide.
    const float speed = data ? data->speedValue : GameData::Defaults::speedValue;
    const engine::Vector3 p = runner->gameObject().position();
    const float reach = speed * (leadSeconds + world().time().deltaTime());
    // The strip of ground just ahead of the runner's feet.
    // From the runner's front to the reach, from the bottom of the holes up to the tallest obstacle.
    const engine::Vector2 centre{p.x + 0.3f + reach * 0.5f, runner->landY - 1.3f};
    const engine::Vector2 size{reach, 3.2f};
    for (const char* tag : {"Hole", "Obstacle_bottom"}) {
        physics->OverlapBox(centre, size, tag, found_);
        if (!found_.empty()) return true;
    }
    return false;
}

void Autopilot::Update() {
    if (!active) return;
    const auto* gc = GameController::instance();
    if (!gc) return;
    const auto status = gc->GetStatus();
    if (auto* automation = engine::Services::automation();
        automation && automation->autopilotPlaysFromStart()) {
        if (status == GameControllerEnums::GameStatus::Main) PressStart();
        if (status == GameControllerEnums::GameStatus::Ingame) automation->NoteAutopilotRunStarted();
    }
    if (status != GameControllerEnums::GameStatus::Ingame &&
        status != GameControllerEnums::GameStatus::DailyBonus) {
        return;
    }
    const PlayerController* runner = gc->m_Player.get();
    if (!runner || runner->GetStatus() != EnumExpression::Player_State::WALK) return;
    if (!DangerAhead()) return;
    const auto& screen = world().screen();
    world().input().QueueTap({screen.logicalWidth() * 0.5f, screen.logicalHeight() * 0.5f});
    ++taps;
}

}  // namespace pimoly
