/*
 * Draws the liquid splash of a fall into a hole and the trail of the power dash, both by polling
 * the runner in LateUpdate. The splash waits for the drop-death state and for the shown character
 * to reach the surface, then plays once and sends that character's sprite behind the liquid until
 * the state changes. The trail copies the shown sprite into a ring of reused renderers and ages
 * each copy until it is hidden. Both advance on unscaled time, so a slowed or stopped game clock
 * does not hold them. BuildRunnerEffects creates the renderers up front and wires them in; playing
 * only toggles and poses them.
 */
#include "runner/RunnerEffects.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/World.h"
#include "platform/animation/Tween.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "runner/Player.h"
#include "runner/PlayerController.h"
#include "world/MapController.h"
#include "world/MapThemeSpriteSet.h"
#include "world/WorldLayout.h"

namespace pimoly {

namespace {

using State = EnumExpression::Player_State;
using Skin = EnumExpression::PlayerSkinType;

// The hole pictures draw their liquid's surface this far below the top of the ground.
constexpr float kSurfaceBelowGround = 0.3f;
// Must stay above 0.25, because the crown's fade in Pose divides by what is left of this time
// after 0.25 s.
constexpr float kSplashTime = 0.55f;
constexpr float kDropGravity = 18.0f;

// The spray, fixed rather than drawn from the shared random source, so a splash leaves the seeded run
// exactly as it was: where each drop starts along the surface, its velocity and its size.
struct Drop {
    float x, vx, vy, size;
};
// One entry per drop renderer, matched by index in Pose. Raising kDrops without adding rows would
// leave the extra drops zero-sized and so invisible.
constexpr Drop kSpray[WaterSplash::kDrops] = {
    {-0.22f, -2.8f, 6.4f, 0.75f}, {-0.12f, -1.6f, 7.6f, 0.55f}, {0.00f, -0.4f, 8.4f, 0.70f},
    {0.08f, 0.8f, 7.8f, 0.50f},   {0.20f, 2.0f, 7.0f, 0.75f},   {0.28f, 3.2f, 5.6f, 0.55f},
    {-0.30f, -3.8f, 4.6f, 0.50f}, {0.32f, 4.1f, 4.2f, 0.45f},   {-0.06f, -1.1f, 5.8f, 0.45f},
    {0.14f, 1.4f, 5.2f, 0.60f},
};

// The dash streaks' flicker: a short loop of lengths and brightnesses, one step every other frame.
constexpr float kStreakStretch[] = {1.0f, 1.16f, 0.9f, 1.08f, 0.86f, 1.2f, 0.95f};
// Indexed with a step counted from kStreakStretch, so the two tables need the same length.
constexpr float kStreakAlpha[] = {0.9f, 0.78f, 0.95f, 0.82f, 0.88f, 0.76f, 0.93f};

// Looked up once: the effects pose every frame. Progress outside 0..1 is clamped.
float OutCubic(float t) {
    static const engine::EaseFunction ease = engine::FindEase("easeOutCubic");
    return ease(std::clamp(t, 0.0f, 1.0f));
}
float InQuad(float t) {
    static const engine::EaseFunction ease = engine::FindEase("easeInQuad");
    return ease(std::clamp(t, 0.0f, 1.0f));
}
float Linear(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

// Replaces the alpha rather than multiplying it, so whatever alpha the tint carried is lost.
engine::Color WithAlpha(engine::Color c, float a) {
    c.a = std::clamp(a, 0.0f, 1.0f);
    return c;
}

// Moves each channel the share k of its way to white and keeps alpha: with k = 0.35, a channel of
// 0.4 becomes 0.4 + 0.6 * 0.35 = 0.61.
engine::Color Lighter(engine::Color c, float k) {
    return {c.r + (1.0f - c.r) * k, c.g + (1.0f - c.g) * k, c.b + (1.0f - c.b) * k, c.a};
}

// Asks the runner for its current character on each call, since the character can be swapped. The
// result may be null, and callers check it.
engine::SpriteRenderer* ShownSprite(PlayerController& runner) {
    Player* shown = runner.obj_player.get();
    return shown ? shown->gameObject().GetComponent<engine::SpriteRenderer>() : nullptr;
}

engine::SpriteRenderer* EffectSprite(engine::World& world, const char* name, engine::GameObject* parent,
                                     const std::shared_ptr<engine::SpriteAtlas>& atlas, const char* sprite,
                                     int order) {
    engine::GameObject* o = world.CreateGameObject(name, parent);
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(atlas.get(), sprite, {0.5f, 0.5f});
    r->sortingOrder = order;
    return r;
}

}  // namespace

engine::Color WaterSplash::LiquidTint(int mapSkinType) {
    // Lighter than the holes' own fills, so the splash reads against them.
    switch (mapSkinType) {
        case 1:
            return engine::Color::FromRgba8(255, 178, 110);  // dino: lava
        case 2:
            return engine::Color::FromRgba8(196, 160, 236);  // fox: dusk
        case 3:
            return engine::Color::FromRgba8(140, 196, 250);  // tiger: deep water
        case 4:
            return engine::Color::FromRgba8(255, 232, 140);  // mirn: honey
        // Theme 0 lands here, which is also what LateUpdate passes when there is no map or no
        // theme set.
        default:
            return engine::Color::FromRgba8(170, 226, 255);  // normal: water
    }
}

// Calling this during a splash restarts it from age 0 and counts it again. Only x and y move; the
// object keeps its own depth.
void WaterSplash::Play(engine::Vector2 at, engine::Color tint) {
    tint_ = tint;
    age_ = 0.0f;
    playing_ = true;
    ++count_;
    gameObject().SetPosition({at.x, at.y, gameObject().position().z});
    if (auto* c = crown.get()) c->gameObject().SetActive(true);
    if (auto* r = ring.get()) r->gameObject().SetActive(true);
    for (auto& d : drops) {
        if (auto* r = d.get()) r->gameObject().SetActive(true);
    }
    // Posed at once, so the pieces do not appear with the scale and fade left from the end of the
    // previous splash.
    Pose();
}

void WaterSplash::LateUpdate() {
    PlayerController* player = runner.get();
    // Without a runner only the detection is skipped; a splash already under way still runs to its
    // end.
    if (player) {
        // Any other state rearms the splash for the next fall and gives the sunk sprite its
        // drawing order back. Clearing sunk_ makes this happen once, so later changes to the order
        // are not overwritten.
        if (player->GetStatus() != State::DEADBYDROP) {
            splashedThisFall_ = false;
            if (auto* body = sunk_.get()) body->sortingOrder = sunkOrder_;
            sunk_ = nullptr;
        } else if (!splashedThisFall_) {
            Player* shown = player->obj_player.get();
            const engine::Vector3 feet =
                shown ? shown->gameObject().position() : player->gameObject().position();
            if (feet.y <= surfaceY) {
                splashedThisFall_ = true;
                const MapController* map = MapController::instance();
                const MapThemeSpriteSet* theme = map ? map->CurrentThemeSet() : nullptr;
                Play({feet.x, surfaceY}, LiquidTint(theme ? theme->MapSkinType : 0));
                // From here the runner sinks behind the liquid instead of falling past its face.
                if (auto* body = ShownSprite(*player)) {
                    // The renderer itself is remembered, so the order goes back to the right
                    // sprite even if another character is shown by then. The splashedThisFall_
                    // guard keeps a later frame from saving sinkOrder as the order to restore.
                    sunk_ = body;
                    sunkOrder_ = body->sortingOrder;
                    body->sortingOrder = sinkOrder;
                }
            }
        }
    }
    // A splash started just above falls through to here and already ages by this frame's time.
    if (!playing_) return;
    age_ += world().time().unscaledDeltaTime();
    if (age_ >= kSplashTime) {
        playing_ = false;
        if (auto* c = crown.get()) c->gameObject().SetActive(false);
        if (auto* r = ring.get()) r->gameObject().SetActive(false);
        for (auto& d : drops) {
            if (auto* r = d.get()) r->gameObject().SetActive(false);
        }
        return;
    }
    Pose();
}

void WaterSplash::Pose() {
    const float t = age_;
    if (auto* c = crown.get()) {
        // Shoots up fast, then sinks back into the liquid while it widens.
        const float rise = 0.12f;
        // Two joined phases that meet at 1.4: halfway up (0.06 s) the height is 1.4 * 0.875 =
        // 1.225, and halfway down (0.335 s) it is 1.4 * 0.75 = 1.05, reaching 0 at 0.55 s.
        const float height =
            t < rise ? 1.4f * OutCubic(t / rise) : 1.4f * (1.0f - InQuad((t - rise) / (kSplashTime - rise)));
        const float width = 0.9f + 0.6f * OutCubic(t / kSplashTime);
        c->gameObject().SetLocalScale({width, std::max(height, 0.0f), 1.0f});
        // Before 0.25 s the progress is negative and clamps to 0, which holds the crown opaque
        // until then. The ring below uses the same trick with 0.1 s.
        c->color = WithAlpha(tint_, 1.0f - InQuad((t - 0.25f) / (kSplashTime - 0.25f)));
    }
    if (auto* r = ring.get()) {
        const float grow = 0.4f + 1.4f * OutCubic(t / kSplashTime);
        r->gameObject().SetLocalScale({grow, grow, 1.0f});
        r->color = WithAlpha(tint_, 1.0f - Linear((t - 0.1f) / (kSplashTime - 0.1f)));
    }
    const engine::Color drop = Lighter(tint_, 0.35f);
    for (size_t i = 0; i < drops.size(); ++i) {
        auto* r = drops[i].get();
        if (!r) continue;
        const Drop& d = kSpray[i];
        // Thrown motion worked out from the age alone, so the frame rate does not change the path.
        // The drop with vy 8.4 peaks near 0.47 s at about 2.06 above the surface; the one with vy
        // 4.2 ends about 0.31 below it.
        r->gameObject().SetLocalPosition(
            {d.x + d.vx * t, 0.1f + d.vy * t - 0.5f * kDropGravity * t * t, 0.0f});
        const float size = d.size * (1.0f - 0.4f * t / kSplashTime);
        r->gameObject().SetLocalScale({size, size, 1.0f});
        r->color = WithAlpha(drop, 1.0f - InQuad(t / kSplashTime));
    }
}

engine::Color DashTrail::SkinTint(Skin skin) {
    switch (skin) {
        case Skin::Dino:
            return engine::Color::FromRgba8(120, 220, 100);
        case Skin::Fox:
            return engine::Color::FromRgba8(255, 160, 80);
        case Skin::Tiger:
            return engine::Color::FromRgba8(255, 196, 70);
        // Skins without a case of their own, Normal among them, share this colour.
        default:
            return engine::Color::FromRgba8(255, 222, 110);
    }
}

int DashTrail::shownGhosts() const {
    int n = 0;
    for (const Ghost& g : state_) n += g.live ? 1 : 0;
    return n;
}

void DashTrail::OnEnable() {
    // A dash starts with a clean trail, not the end of the last one.
    for (size_t i = 0; i < ghosts.size(); ++i) {
        state_[i] = Ghost{};
        if (auto* g = ghosts[i].get()) g->gameObject().SetActive(false);
    }
    next_ = 0;
    // Starting with a full interval makes the first LateUpdate of a dash leave an after-image at
    // once.
    sinceSpawn_ = interval;
    frame_ = 0;
}

void DashTrail::LateUpdate() {
    PlayerController* player = runner.get();
    if (!player) return;
    const float dt = world().time().unscaledDeltaTime();
    const engine::Color tint = SkinTint(player->GetSkinType());
    engine::SpriteRenderer* body = ShownSprite(*player);
    const engine::Vector3 here = gameObject().position();

    sinceSpawn_ += dt;
    if (body && body->sprite && sinceSpawn_ >= interval) {
        // Reset to zero rather than reduced by the interval, so a long frame leaves one
        // after-image, not a burst. At 60 frames per second the 0.04 s interval is passed on the
        // third frame, giving one every 0.05 s.
        sinceSpawn_ = 0.0f;
        if (auto* g = ghosts[static_cast<size_t>(next_)].get()) {
            const engine::Vector3 at = body->gameObject().position();
            // The copy keeps the animation frame shown at this moment while the runner's own
            // sprite goes on changing.
            g->sprite = body->sprite;
            g->flipX = body->flipX;
            // A world offset used as a local one, which holds as long as the dash object is
            // neither scaled nor rotated.
            g->gameObject().SetLocalPosition({at.x - here.x, at.y - here.y, 0.0f});
            g->gameObject().SetActive(true);
            state_[static_cast<size_t>(next_)] = Ghost{0.0f, true};
        }
        // Slots are reused in turn. Seven slots at 0.04 s come round after at least 0.28 s, longer
        // than the 0.26 s life, so with these defaults no visible after-image is taken over.
        next_ = (next_ + 1) % kGhosts;
    }
    // Runs after the spawn so that a new after-image gets its scale and colour in the same frame,
    // instead of showing those of the slot's last use.
    for (size_t i = 0; i < ghosts.size(); ++i) {
        Ghost& s = state_[i];
        auto* g = ghosts[i].get();
        if (!s.live || !g) continue;
        s.age += dt;
        if (s.age >= life) {
            s.live = false;
            g->gameObject().SetActive(false);
            continue;
        }
        const float k = s.age / life;
        engine::GameObject& o = g->gameObject();
        const engine::Vector3 p = o.localPosition();
        o.SetLocalPosition({p.x - drift * dt, p.y, p.z});
        const float shrink = 1.0f - 0.2f * k;
        o.SetLocalScale({shrink, shrink, 1.0f});
        // Fades slowly at first: halfway through its life the alpha is 0.75 * (1 - 0.25) = 0.5625,
        // at a scale of 0.9.
        g->color = WithAlpha(tint, 0.75f * (1.0f - InQuad(k)));
    }

    // The streaks flicker in length every other frame so the dash reads as speed, not as a sticker.
    if (auto* s = streaks.get()) {
        constexpr int kSteps = static_cast<int>(std::size(kStreakStretch));
        const int step = (frame_++ / 2) % kSteps;
        const float stretch = kStreakStretch[step];
        // Height follows only 30 percent of the stretch. At the 1.2 step, with streakScale 1.3,
        // the width scale is 1.56 and the height scale 1.378.
        s->gameObject().SetLocalScale(
            {streakScale * stretch, streakScale * (1.0f + (stretch - 1.0f) * 0.3f), 1.0f});
        s->color = WithAlpha(engine::Color::White(), kStreakAlpha[step]);
    }
}

void BuildRunnerEffects(engine::World& world, PlayerController& runner, engine::GameObject& dashEffect,
                        const std::shared_ptr<engine::SpriteAtlas>& effects, int runnerSortingOrder) {
    // In front of the runner: it goes into the splash, not behind it.
    engine::GameObject* splashObject = world.CreateGameObject("waterSplash");
    auto* splash = splashObject->AddComponent<WaterSplash>();
    splash->runner = &runner;
    splash->surfaceY = world_layout::kGroundTopY - kSurfaceBelowGround;
    // The ring sits one order below the crown and the drops, so they rise in front of it.
    splash->ring = EffectSprite(world, "ring", splashObject, effects, "splash_ring", runnerSortingOrder + 2);
    splash->crown =
        EffectSprite(world, "crown", splashObject, effects, "splash_crown", runnerSortingOrder + 3);
    splash->ring->gameObject().SetActive(false);
    splash->crown->gameObject().SetActive(false);
    for (auto& drop : splash->drops) {
        drop = EffectSprite(world, "drop", splashObject, effects, "splash_drop", runnerSortingOrder + 3);
        drop->gameObject().SetActive(false);
    }

    // Behind the runner, trailing from its back.
    auto* trail = dashEffect.AddComponent<DashTrail>();
    trail->runner = &runner;
    engine::GameObject* streakObject = world.CreateGameObject("streaks", &dashEffect);
    streakObject->SetLocalPosition({0.15f, 0.0f, 0.0f});
    auto* streaks = streakObject->AddComponent<engine::SpriteRenderer>();
    streaks->SetSprite(effects.get(), "dash_streaks", {3.0f, 1.4f});
    // One order further back than the after-images, which therefore cover the streaks.
    streaks->sortingOrder = runnerSortingOrder - 2;
    trail->streaks = streaks;
    for (int i = 0; i < DashTrail::kGhosts; ++i) {
        engine::GameObject* g = world.CreateGameObject("afterImage", &dashEffect);
        // Gets no sprite here; DashTrail assigns one just before it first shows the object.
        auto* r = g->AddComponent<engine::SpriteRenderer>();
        r->sortingOrder = runnerSortingOrder - 1;
        g->SetActive(false);
        trail->ghosts[static_cast<size_t>(i)] = r;
    }
}

}  // namespace pimoly
