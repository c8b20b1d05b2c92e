/*
 * Polls the mouse and the space bar and turns them into state changes on a runner: a press starts
 * a jump, and releasing a drawn button swaps the runner's mode. Start finds the runner and puts it
 * at menu height, Update handles input, and FixedUpdate moves it. These three first ask
 * StandAside, which disables the component while a run controller is active. Drawing and hit
 * testing share ChangeButtonRect, and buttonHeld_ carries a press over to its release.
 */
#include "game/TouchManager.h"

#include "game/IngameManager.h"
#include "platform/World.h"
#include "platform/render/FontCache.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"
#include "runner/PlayerController.h"

namespace pimoly {

using State = EnumExpression::Player_State;
using AniState = EnumExpression::Player_AniState;

namespace {

// The left and top edges count as inside, the right and bottom edges do not.
bool Contains(const engine::Rect& r, engine::Vector2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

void TouchManager::OnEnable() {
    if (auto* render = world().GetSystem<engine::RenderSystem>()) render->AddOverlay(*this);
}

void TouchManager::OnDisable() {
    // With the hold dropped, a release after re-enabling needs a new press before it can fire the
    // button.
    buttonHeld_ = false;
    if (auto* render = world().GetSystem<engine::RenderSystem>()) render->RemoveOverlay(*this);
}

bool TouchManager::RunControllerPresent() const {
    const IngameManager* run = IngameManager::instance();
    return run && run->isActiveAndEnabled();
}

// Asked on each update and not just in Start, because a run controller may turn active later.
// Nothing here enables the component again.
bool TouchManager::StandAside() {
    if (!RunControllerPresent()) return false;
    SetEnabled(false);
    return true;
}

void TouchManager::Start() {
    if (StandAside()) return;
    if (!player) {
        if (engine::GameObject* runner = world().Find("Player"))
            player = runner->GetComponent<PlayerController>();
    }
    PlayerController* runner = player.get();
    if (!runner) return;
    runner->SetPosition(runner->gameObject().localPosition().x, PlayerController::kMenuLandY);
    runner->SetLandYPosition(PlayerController::kMenuLandY);
}

void TouchManager::Update() {
    if (StandAside()) return;
    PlayerController* runner = player.get();
    if (!runner) return;
    const engine::Input& input = world().input();
    if (input.GetMouseButtonDown(0) || input.GetKeyDown(engine::Key::Space)) OnPress(*runner);
    UpdateChangeButton(*runner);
}

void TouchManager::OnPress(PlayerController& runner) {
    if (runner.IsMirnMode()) {
        // A count of 0 or 1 lets a press through and 2 does not, so a second jump is possible but
        // not a third until the count is lowered. A press while still in JUMPUP is ignored.
        if (runner.jumpCount > 1 || runner.GetStatus() == State::JUMPUP) return;
        runner.jumpCount += 1;
        runner.SetStatus(State::JUMPUP);
        runner.SetAniStatus(AniState::JUMPING, false);
        return;
    }
    if (runner.GetStatus() != State::WALK) return;
    // Counted like the runner's own touch, so the jump starts with the first-jump sound.
    runner.jumpCount = 1;
    runner.SetStatus(State::JUMPUP);
    runner.SetAniStatus(AniState::JUMPING, false);
}

void TouchManager::UpdateChangeButton(PlayerController& runner) {
    // A button fires on release, when the press that began inside it also ends inside it.
    const engine::Input& input = world().input();
    const engine::Rect rect = ChangeButtonRect();
    // The press is handled before the release, so a click that starts and ends within one frame
    // still fires.
    if (input.GetMouseButtonDown(0)) buttonHeld_ = Contains(rect, input.mousePosition());
    if (!input.GetMouseButtonUp(0)) return;
    const bool fired = buttonHeld_ && Contains(rect, input.mousePosition());
    buttonHeld_ = false;
    if (!fired) return;
    runner.PlayChangeEffect();
    runner.SetMirnMode(!runner.IsMirnMode());
}

void TouchManager::FixedUpdate() {
    if (StandAside()) return;
    if (PlayerController* runner = player.get()) runner->UpdatePosition();
}

engine::Rect TouchManager::ChangeButtonRect() const {
    const float width = world().screen().logicalWidth();
    // On a logical width of 800 the button runs from x 650 to 770.
    return {width - kButtonRightInset, kButtonTop, kButtonWidth, kButtonHeight};
}

void TouchManager::DrawOverlay(engine::RenderContext& context) {
    if (!player) return;
    const engine::Rect rect = ChangeButtonRect();
    context.FillRect(rect, engine::Color::FromRgba8(40, 46, 64, buttonHeld_ ? 255 : 200));
    context.DrawText("change", engine::DefaultFontPath(), 24.0f,
                     {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}, engine::Color::White(),
                     engine::TextAlign::kCenter);
}

}  // namespace pimoly
