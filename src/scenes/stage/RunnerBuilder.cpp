/*
 * Assembles the runner as a parent object holding the body and the PlayerController, with the
 * characters and their effects hung below it as children. BuildRunner makes the controller first,
 * because each character keeps a pointer back to it, and then stores each effect it makes in a
 * field of that controller. BuildCharacter and Burst hold the setup the parts have in common, and
 * the two curve functions give both characters the same jump.
 */
#include "scenes/stage/RunnerBuilder.h"

#include <string>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "runner/Player.h"
#include "runner/PlayerController.h"
#include "runner/PlayerStun.h"
#include "runner/RunnerEffects.h"
#include "scenes/stage/StageParts.h"

namespace pimoly {

using engine::GameObject;
using engine::Vector3;

namespace {

// The runner's parts are ordered around this value: the dash streak draws at 39 behind the
// characters, the shield and stun stars at 41 in front of them, and the particle bursts at 42 over
// both.
constexpr int kRunnerSortingOrder = 40;

// A rise of about a quarter second at 60 frames per second: 2.14 units in all, so the top height of a
// jump (2.04 above the ground) is always reached with speed to spare at any frame rate the time scale
// makes. It never drops to zero, so a jump always reaches its top.
constexpr float kRiseStart = 0.264f;
constexpr float kRiseTime = 0.27f;
constexpr float kRiseFloor = 0.01f;
// A fall that gathers speed like the rise lost it, then holds a terminal speed.
constexpr float kFallSlope = 0.933f;
constexpr float kFallTime = 0.27f;

using scenes::stage_parts::Child;
using scenes::stage_parts::Sprite;

// Builds one character at foot height. The skin picks both resources, so "mirn" reads
// atlas/tamo_mirn and animation/tamo/mirn/tamo_mirn. If the animator controller does not load, the
// animator goes without one and the character still gets its box and curves.
Player* BuildCharacter(engine::World& world, GameObject* runner, PlayerController* controller,
                       const char* name, const char* skin) {
    const std::string skinName(skin);
    auto atlas = engine::Resources::LoadAtlas("atlas/tamo_" + skinName);
    GameObject* o = Child(world, name, runner, {0.0f, kRunnerFeetY, 0.0f});
    o->SetTag("Player");
    Sprite(o, atlas.get(), "walk_0", kRunnerSortingOrder, {0.9f, 0.9f});
    auto* animator = o->AddComponent<engine::Animator>();
    if (auto c = engine::AnimatorController::Load("animation/tamo/" + skinName + "/tamo_" + skinName))
        animator->SetController(std::move(c));
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->isTrigger = true;
    box->size = {kRunnerColliderWidth, kRunnerColliderHeight};
    // The offset is 1.0 * 0.5 - 0.25 = 0.25, so the box runs from 0.25 below the feet to 0.75
    // above them. Changing the height moves only the top edge; the bottom depends on
    // kRunnerColliderBelowFeet alone.
    box->offset = {0.0f, kRunnerColliderHeight * 0.5f - kRunnerColliderBelowFeet};
    auto* player = o->AddComponent<Player>();
    player->parantInfo = controller;
    player->upCurve = RunnerUpCurve();
    player->downCurve = RunnerDownCurve();
    return player;
}

// Sets up a one-shot burst that callers then adjust. Lifetimes are 60 to 100 percent of the
// duration, so 0.4 seconds gives 0.24 to 0.4. The end colours passed in have zero alpha, which
// makes the particles fade out.
engine::ParticleSystem* Burst(GameObject* o, engine::Color from, engine::Color to, int count,
                              float duration) {
    auto* p = o->AddComponent<engine::ParticleSystem>();
    p->duration = duration;
    p->loop = false;
    p->burstCount = count;
    p->rateOverTime = 0.0f;
    p->startLifetime = {duration * 0.6f, duration};
    p->startSpeed = {1.5f, 3.0f};
    p->spread = 360.0f;
    p->startSize = {0.08f, 0.16f};
    p->startColor = from;
    p->endColor = to;
    p->shape = engine::ParticleSystem::Shape::kCircle;
    p->sortingOrder = kRunnerSortingOrder + 2;
    return p;
}

}  // namespace

// Both keys share the slope (0.01 - 0.264) / 0.27, about -0.94, which makes the rise a straight
// line: halfway, at 0.135 seconds, the step is 0.137. The slope is worked out from the constants,
// so changing one keeps the line straight.
engine::AnimationCurve RunnerUpCurve() {
    const float slope = (kRiseFloor - kRiseStart) / kRiseTime;
    return engine::AnimationCurve{{0.0f, kRiseStart, slope, slope}, {kRiseTime, kRiseFloor, slope, 0.0f}};
}

// The last value is slope times time, 0.933 * 0.27 or about 0.252 units per frame, so the line
// reaches it without a bend. The zero tangent after that key keeps the speed from growing further.
engine::AnimationCurve RunnerDownCurve() {
    return engine::AnimationCurve{{0.0f, 0.0f, kFallSlope, kFallSlope},
                                  {kFallTime, kFallSlope * kFallTime, kFallSlope, 0.0f}};
}

GameObject* BuildRunner(engine::World& world) {
    GameObject* runner = world.CreateGameObject("Player");
    runner->SetLocalPosition({PlayerController::kRunningPlaceX, PlayerController::kMenuLandY, 0.0f});
    runner->AddComponent<engine::Rigidbody2D>();
    auto* controller = runner->AddComponent<PlayerController>();

    // Characters in CharacterName order.
    Player* tamo = BuildCharacter(world, runner, controller, "Tamo", "normal");
    // The dino's dash plays on Tamo's own animator; its controller carries the dash triggers.
    controller->feverAnimator = tamo->gameObject().GetComponent<engine::Animator>();
    BuildCharacter(world, runner, controller, "Mirn", "mirn");

    auto effects = engine::Resources::LoadAtlas("atlas/tamo_effect");

    GameObject* shield = Child(world, "shieldEffect", runner, {0.0f, kRunnerFeetY + 0.42f, 0.0f});
    Sprite(shield, effects.get(), "shield", kRunnerSortingOrder + 1, {1.2f, 1.2f});
    shield->SetActive(false);
    controller->shieldEffect = shield;

    GameObject* stun = Child(world, "stunEffect", runner);
    Sprite(stun, effects.get(), "stun", kRunnerSortingOrder + 1, {0.7f, 0.3f});
    auto* stars = stun->AddComponent<PlayerStun>();
    stars->positionInfo = {Vector3{0.0f, kRunnerFeetY + 0.95f, 0.0f},
                           Vector3{0.0f, kRunnerFeetY + 0.85f, 0.0f}};
    stun->SetActive(false);
    controller->stunEffect = stars;

    GameObject* hit = Child(world, "hitEffect", runner, {0.2f, kRunnerFeetY + 0.4f, 0.0f});
    auto* hitBurst = Burst(hit, engine::Color::FromRgba8(255, 240, 120),
                           engine::Color::FromRgba8(255, 120, 60, 0), 14, 0.4f);
    // The hit object stays active, so this flag is what keeps the burst from going off before
    // there is a hit.
    hitBurst->playOnEnable = false;
    controller->mHitEffect = hitBurst;

    GameObject* dash = Child(world, "obj_DashEffect", runner, {-0.45f, kRunnerFeetY + 0.4f, 0.0f});
    Sprite(dash, effects.get(), "dash", kRunnerSortingOrder - 1, {1.0f, 0.8f});
    GameObject* dashParticle = Child(world, "particle", dash);
    auto* trail = Burst(dashParticle, engine::Color::FromRgba8(255, 255, 255),
                        engine::Color::FromRgba8(140, 220, 255, 0), 0, 1.0f);
    // Turns the one-shot burst into a steady stream. At 40 particles per second living 0.6 to 1
    // second, about 32 are out at once, sent left behind the runner.
    trail->loop = true;
    trail->rateOverTime = 40.0f;
    trail->angle = 180.0f;
    trail->spread = 30.0f;
    trail->emitBoxSize = {0.2f, 0.8f};
    dash->SetActive(false);
    controller->obj_DashEffect = dash;

    GameObject* change = Child(world, "changeEffect", runner, {0.0f, kRunnerFeetY + 0.45f, 0.0f});
    Burst(change, engine::Color::FromRgba8(255, 255, 255), engine::Color::FromRgba8(255, 200, 250, 0), 24,
          0.5f);
    change->SetActive(false);
    controller->changeEffect = change;

    // The continue effect is placed in the world, not on the runner: it marks where the runner fell.
    GameObject* resurrection = world.CreateGameObject("resurrectionEffect");
    GameObject* resurrectionParticle = Child(world, "particle", resurrection);
    auto* rise = Burst(resurrectionParticle, engine::Color::FromRgba8(255, 250, 200),
                       engine::Color::FromRgba8(120, 255, 180, 0), 40, 1.0f);
    rise->playOnEnable = false;
    rise->angle = 90.0f;
    rise->spread = 90.0f;
    controller->resurrectionEffect = rise;

    // The splash into a hole and the dash's trail.
    BuildRunnerEffects(world, *controller, *dash, effects, kRunnerSortingOrder);

    return runner;
}

}  // namespace pimoly
