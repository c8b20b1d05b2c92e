// Particle systems: emission, lifetimes, play state, motion, and that they draw.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "platform/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteAtlas.h"
#include "support/Pixels.h"
#include "support/TestData.h"

namespace engine {
namespace {

using testsupport::IsBlue;
using testsupport::IsRed;
using testsupport::PixelAt;

// Builds particle systems in a small World and checks their particle counts, ages, positions, play
// state and finally their pixels. Make configures a system inside a build batch, so the settings
// are in place when it is enabled and a burst is already there when Make returns. Tests then
// advance it with Simulate for exact seconds, or with Frames where the world's clock matters.
// Systems draw their random values from the shared generator, so tests that compare positions
// between runs seed it before calling Make.
struct ParticleWorld {
    World world;

    // Configured before it is enabled, as a scene builds it; motionless single-coloured particles that
    // live long unless the configuration says otherwise.
    ParticleSystem* Make(const std::function<void(ParticleSystem&)>& configure, Vector3 position = {}) {
        // The batch closes when Make returns, after configure has run. Without it, AddComponent
        // would enable the system at once and it would start playing with settings the test had
        // not made yet.
        World::BuildBatch batch(world);
        GameObject* o = world.CreateGameObject("fx");
        o->SetLocalPosition(position);
        auto* ps = o->AddComponent<ParticleSystem>();
        // The defaults keep a test quiet: a cycle longer than most tests simulate, no steady
        // emission, and no motion. They are set before configure so that a test can override any
        // of them.
        ps->duration = 10.0f;
        ps->rateOverTime = 0.0f;
        ps->startLifetime = {5.0f, 5.0f};
        ps->startSpeed = {0.0f, 0.0f};
        configure(*ps);
        return ps;
    }
    void Frames(int n) {
        // Frames of 1/60 s pass through the world's clock and so obey its time scale; 30 of them
        // are half a second at scale 1.
        for (int i = 0; i < n; ++i) world.Step(1.0 / 60.0);
    }
};

TEST(ParticleEmission, BurstFillsUpToTheCapacity) {
    struct Case {
        int burst, capacity;
        size_t expected;
    };
    // A burst of 100 into a capacity of 20 is cut to 20, and a burst of 0 leaves the system empty.
    // The count is right as soon as Make returns.
    for (const Case c : {Case{7, 64, 7}, Case{100, 20, 20}, Case{0, 64, 0}}) {
        ParticleWorld w;
        ParticleSystem* ps = w.Make([&](ParticleSystem& p) {
            p.burstCount = c.burst;
            p.maxParticles = c.capacity;
        });
        EXPECT_EQ(ps->particleCount(), c.expected) << "burst " << c.burst << " into " << c.capacity;
        // One second is well short of the 5 s lifetime and the rate is zero, so particles neither
        // die nor appear.
        ps->Simulate(1.0f);
        EXPECT_EQ(ps->particleCount(), c.expected) << "no rate: nothing more comes";
    }
}

// The same second in one call or in frames of any size: as many particles, in the same places.
TEST(ParticleEmission, RateDoesNotDependOnFrameSize) {
    // Each split adds up to one second: a single call, 60 equal frames, three uneven frames and
    // three thirds.
    const std::vector<std::vector<float>> splits = {
        {1.0f}, std::vector<float>(60, 1.0f / 60.0f), {0.3f, 0.3f, 0.4f}, std::vector<float>(3, 1.0f / 3.0f)};
    std::vector<ParticleSystem::ParticleState> reference;
    for (const auto& frames : splits) {
        ParticleWorld w;
        // Seeded again for each split, before the system exists, so each run draws the same speeds
        // and directions in the same order. Otherwise the positions could not be compared.
        Random::Shared().InitState(7);
        ParticleSystem* ps = w.Make([](ParticleSystem& p) {
            p.rateOverTime = 10.0f;
            p.duration = 2.0f;
            p.startSpeed = {1.0f, 3.0f};
            p.spread = 360.0f;
        });
        for (float dt : frames) ps->Simulate(dt);
        // Ten per second fall due at 0.1, 0.2 and so on up to 1.0 s. The count is exact, so
        // rounding in the summed frames must not lose the last one.
        ASSERT_EQ(ps->particleCount(), 10u) << frames.size() << " frames";
        // The first split, one call of a full second, becomes the reference. A particle born at
        // 0.1 s in that call must still be moved for its remaining 0.9 s to match the runs with
        // small frames.
        if (reference.empty()) {
            for (size_t i = 0; i < ps->particleCount(); ++i) reference.push_back(ps->particle(i));
            continue;
        }
        for (size_t i = 0; i < reference.size(); ++i) {
            EXPECT_NEAR(ps->particle(i).position.x, reference[i].position.x, 1e-4)
                << frames.size() << " frames";
            EXPECT_NEAR(ps->particle(i).position.y, reference[i].position.y, 1e-4)
                << frames.size() << " frames";
            EXPECT_NEAR(ps->particle(i).age, reference[i].age, 1e-5) << frames.size() << " frames";
        }
    }
    // Oldest first: the one due at 0.1 s has lived 0.9 s.
    EXPECT_NEAR(reference.front().age, 0.9f, 1e-5);
    // The tenth particle is due exactly at the end of the second, so it exists with an age of
    // zero.
    EXPECT_NEAR(reference.back().age, 0.0f, 1e-5);
}

TEST(ParticleEmission, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleWorld w;
    ParticleSystem* ps = w.Make([](ParticleSystem& p) {
        p.burstCount = 20;
        p.startLifetime = {0.2f, 0.6f};
    });
    size_t previous = ps->particleCount();
    ASSERT_EQ(previous, 20u);
    // Six steps of 0.1 s reach 0.6 s, the longest possible lifetime, so the system must be empty
    // after the loop.
    for (int step = 1; step <= 6; ++step) {
        ps->Simulate(0.1f);
        for (size_t i = 0; i < ps->particleCount(); ++i) {
            // The comparison is strict: a particle whose age has reached its lifetime is already
            // gone by the time Simulate returns.
            EXPECT_LT(ps->particle(i).age, ps->particle(i).lifetime);
            EXPECT_GE(ps->particle(i).lifetime, 0.2f);
        }
        // A single burst at rate zero can only shrink, so the count must not rise from one step to
        // the next.
        EXPECT_LE(ps->particleCount(), previous);
        previous = ps->particleCount();
        if (step == 1) {
            EXPECT_EQ(ps->particleCount(), 20u) << "none is younger than 0.2 s";
        }
    }
    EXPECT_EQ(ps->particleCount(), 0u);
    // No particles are left, but only 0.6 s of the 10 s duration set by Make has passed. Being
    // empty does not end the cycle.
    EXPECT_TRUE(ps->isPlaying()) << "still within its duration";
}

TEST(ParticlePlayback, DurationEndsAOneShotAndRestartsALoop) {
    struct Check {
        // Seconds to add since the previous check, not a time from the start; the four checks fall
        // at 0, 0.7, 1.1 and 6.1 s.
        float advance;
        size_t count;
        bool playing, emitting;
    };
    struct Case {
        bool loop;
        std::vector<Check> checks;
    };
    // The burst lives 0.6 s and the cycle 1 s, so at 0.7 s both variants are empty yet still
    // emitting. At 1.1 s the one shot has ended, while the loop shows the burst born at 1.0 s. The
    // last advance crosses five restarts in one call and must leave only the burst born at 6.0 s,
    // four particles and not twenty.
    const Case cases[] = {
        {false,
         {{0.0f, 4, true, true}, {0.7f, 0, true, true}, {0.4f, 0, false, false}, {5.0f, 0, false, false}}},
        {true, {{0.0f, 4, true, true}, {0.7f, 0, true, true}, {0.4f, 4, true, true}, {5.0f, 4, true, true}}},
    };
    for (const Case& c : cases) {
        ParticleWorld w;
        ParticleSystem* ps = w.Make([&](ParticleSystem& p) {
            p.duration = 1.0f;
            p.loop = c.loop;
            p.burstCount = 4;
            p.startLifetime = {0.6f, 0.6f};
        });
        float t = 0.0f;
        for (const Check& k : c.checks) {
            ps->Simulate(k.advance);
            t += k.advance;
            const std::string what = std::string(c.loop ? "loop" : "one shot") + " at " + std::to_string(t);
            EXPECT_EQ(ps->particleCount(), k.count) << what;
            EXPECT_EQ(ps->isPlaying(), k.playing) << what;
            EXPECT_EQ(ps->isEmitting(), k.emitting) << what;
        }
    }
}

TEST(ParticlePlayback, PauseFreezesAndPlayResumes) {
    ParticleWorld w;
    ParticleSystem* ps = w.Make([](ParticleSystem& p) {
        p.rateOverTime = 10.0f;
        p.startSpeed = {1.0f, 1.0f};
    });
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 5u);
    const Vector2 before = ps->particle(0).position;
    ps->Pause();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isPaused());
    // Both ways of moving time are tried while paused, a direct Simulate and half a second of
    // world frames. Neither may add a particle or move one.
    ps->Simulate(1.0f);
    w.Frames(30);
    EXPECT_EQ(ps->particleCount(), 5u);
    EXPECT_EQ(ps->particle(0).position, before);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    // The cycle clock continues from 0.5 s, so this 0.1 s brings the sixth particle, due at 0.6 s.
    // The oldest one rises by 0.1 at speed 1, as the default direction is straight up.
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 6u) << "resumes the same cycle, no new burst";
    EXPECT_NEAR(ps->particle(0).position.y, before.y + 0.1f, 1e-5);
}

TEST(ParticlePlayback, StopAndClear) {
    struct Case {
        const char* what;
        std::function<void(ParticleSystem&)> act;
        size_t countAfter;
        bool playingAfter;
        size_t countLater;  // 0.45 s later: of the old ones (0.8 s lifetime), those born after 0.1 s live
        size_t countMuchLater;
    };
    // At 0.5 s five particles exist, born at 0.1 to 0.5 s. With Stop(false) the system counts as
    // playing until they die: at 0.95 s the first is 0.85 s old and gone, leaving four, and at
    // 1.95 s none is left. After Clear, emission goes on: 0.6 to 0.9 s gives four, and at 1.95 s
    // the eight born from 1.2 to 1.9 s are alive.
    const Case cases[] = {
        {"stop clears", [](ParticleSystem& p) { p.Stop(); }, 0, false, 0, 0},
        {"stop keeps the particles", [](ParticleSystem& p) { p.Stop(false); }, 5, true, 4, 0},
        {"clear keeps emitting", [](ParticleSystem& p) { p.Clear(); }, 0, true, 4, 8},
        {"stop while paused",
         [](ParticleSystem& p) {
             // Stopping from the paused state must end in the same state as a plain Stop: empty
             // and not playing.
             p.Pause();
             p.Stop();
         },
         0, false, 0, 0},
    };
    for (const Case& c : cases) {
        ParticleWorld w;
        ParticleSystem* ps = w.Make([](ParticleSystem& p) {
            p.rateOverTime = 10.0f;
            p.startLifetime = {0.8f, 0.8f};
        });
        ps->Simulate(0.5f);
        ASSERT_EQ(ps->particleCount(), 5u);
        c.act(*ps);
        EXPECT_EQ(ps->particleCount(), c.countAfter) << c.what;
        EXPECT_EQ(ps->isPlaying(), c.playingAfter) << c.what;
        ps->Simulate(0.45f);
        EXPECT_EQ(ps->particleCount(), c.countLater) << c.what << ", 0.45 s later";
        ps->Simulate(1.0f);
        EXPECT_EQ(ps->particleCount(), c.countMuchLater) << c.what << ", 1.45 s later";
        // This works as one rule because only the case that still emits has particles at this
        // point; the system that was left to run dry must have stopped playing by itself.
        EXPECT_EQ(ps->isPlaying(), c.countMuchLater > 0) << c.what << ", 1.45 s later";
    }
}

TEST(ParticlePlayback, FramesUseScaledOrUnscaledTime) {
    struct Case {
        bool unscaled;
        float timeScale;
        float expectedAge;  // after 30 frames
    };
    // Thirty frames are 0.5 s of real time: 1.0 s at scale 2 and nothing at scale 0, unless the
    // system uses unscaled time, which still gives 0.5 s.
    for (const Case c :
         {Case{false, 1, 0.5f}, Case{false, 0, 0}, Case{false, 2, 1.0f}, Case{true, 0, 0.5f}}) {
        ParticleWorld w;
        w.world.time().SetTimeScale(c.timeScale);
        ParticleSystem* ps = w.Make([&](ParticleSystem& p) {
            p.burstCount = 1;
            p.useUnscaledTime = c.unscaled;
        });
        // World frames are needed here, since Simulate is handed its seconds directly and would
        // not show which clock the system reads.
        w.Frames(30);
        ASSERT_EQ(ps->particleCount(), 1u);
        EXPECT_NEAR(ps->particle(0).age, c.expectedAge, 1e-4)
            << (c.unscaled ? "unscaled" : "scaled") << " at time scale " << c.timeScale;
    }
}

TEST(ParticlePlayback, DisablingClearsAndEnablingPlaysAgain) {
    ParticleWorld w;
    ParticleSystem* ps = w.Make([](ParticleSystem& p) { p.burstCount = 3; });
    ps->Simulate(0.5f);
    ps->gameObject().SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_FALSE(ps->isPlaying());
    // Enabling starts a new cycle at once, so the burst is there without any Simulate, and its age
    // of zero shows that the old particles were not brought back.
    ps->gameObject().SetActive(true);
    EXPECT_EQ(ps->particleCount(), 3u);
    EXPECT_NEAR(ps->particle(0).age, 0.0f, 1e-6) << "a fresh burst";

    ParticleSystem* manual = w.Make([](ParticleSystem& p) {
        p.burstCount = 3;
        // With this off, enabling leaves the system idle and empty. Play then emits the burst
        // immediately, before any time passes.
        p.playOnEnable = false;
    });
    EXPECT_FALSE(manual->isPlaying());
    EXPECT_EQ(manual->particleCount(), 0u);
    manual->Play();
    EXPECT_EQ(manual->particleCount(), 3u);
}

// One particle thrown along +x at 2 units/s, gravity 4, red to transparent blue over one second; the
// emitter sits at (1, 1), moves 3 right after the throw, and may be scaled by 2.
TEST(ParticleMotion, FlightColourAndSpace) {
    struct Case {
        bool worldSpace;
        float scale;
        // In 0.5 s the particle flies 2 × 0.5 = 1 to the right and falls ½ × 4 × 0.5² = 0.5. In
        // local space a scale of 2 doubles both distances and the size, giving 2, 1 and 0.4, and
        // the emitter's move of 3 is added.
        Vector2 position;  // after 0.5 s
        float size;
    };
    const Case cases[] = {
        {false, 1, {1 + 3 + 1.0f, 1 - 0.5f}, 0.2f},  // moves with the emitter
        {true, 1, {1 + 1.0f, 1 - 0.5f}, 0.2f},       // stays where it was born
        {false, 2, {1 + 3 + 2.0f, 1 - 1.0f}, 0.4f},  // local space follows the scale
        {true, 2, {1 + 1.0f, 1 - 0.5f}, 0.2f},       // world space does not
    };
    for (const Case& c : cases) {
        ParticleWorld w;
        ParticleSystem* ps = w.Make(
            [&](ParticleSystem& p) {
                p.burstCount = 1;
                p.startSpeed = {2.0f, 2.0f};
                p.angle = 0.0f;
                p.gravity = 4.0f;
                p.startLifetime = {1.0f, 1.0f};
                p.startSize = {0.2f, 0.2f};
                p.startColor = {1, 0, 0, 1};
                p.endColor = {0, 0, 1, 0};
                p.worldSpace = c.worldSpace;
            },
            {1, 1});
        // Scaling and moving must follow Make, because the burst is born there at (1, 1) and scale
        // 1. World-space particles keep that birth state, which is what tells the two modes apart.
        ps->gameObject().SetLocalScale({c.scale, c.scale, 1});
        ps->gameObject().Translate({3, 0});
        ps->Simulate(0.5f);
        ASSERT_EQ(ps->particleCount(), 1u);
        const auto s = ps->particle(0);
        const std::string what =
            std::string(c.worldSpace ? "world" : "local") + " space, scale " + std::to_string(c.scale);
        EXPECT_NEAR(s.position.x, c.position.x, 1e-5) << what;
        EXPECT_NEAR(s.position.y, c.position.y, 1e-5) << what;
        EXPECT_NEAR(s.size.x, c.size, 1e-6) << what;
        // Half of the one-second lifetime has passed, so the colour is midway between start and
        // end: red 1 to 0, blue 0 to 1 and alpha 1 to 0 all read 0.5.
        EXPECT_NEAR(s.color.r, 0.5f, 1e-5) << what;
        EXPECT_NEAR(s.color.b, 0.5f, 1e-5) << what;
        EXPECT_NEAR(s.color.a, 0.5f, 1e-5) << what;
    }
}

TEST(ParticleMotion, DrawsComeFromTheSharedGenerator) {
    auto throwOnce = [](uint32_t seed) {
        ParticleWorld w;
        // The seed must be set before Make, since the burst draws its positions, speeds and
        // directions while the system is being enabled.
        Random::Shared().InitState(seed);
        ParticleSystem* ps = w.Make([](ParticleSystem& p) {
            p.burstCount = 16;
            p.startSpeed = {1.0f, 2.0f};
            // Angles count from +x, so 90 is straight up, and spread is the full width of the
            // cone: 45 degrees to either side.
            p.angle = 90.0f;
            p.spread = 90.0f;
            p.emitBoxSize = {2.0f, 0.0f};
        });
        ps->Simulate(1.0f);
        std::vector<Vector2> out;
        for (size_t i = 0; i < ps->particleCount(); ++i) out.push_back(ps->particle(i).position);
        return out;
    };
    const auto first = throwOnce(3);
    // Equal seeds must give exactly equal positions, with no tolerance, so the system may not use
    // any other source of randomness.
    EXPECT_EQ(throwOnce(3), first);
    EXPECT_NE(throwOnce(4), first);
    // Born on x in [-1, 1], flying within 45 degrees of straight up at 1..2 units/s for 1 s.
    const float diagonal = std::sqrt(0.5f);
    // The lowest flight is speed 1 at 45 degrees, about 0.71 up, and the highest is speed 2
    // straight up. The farthest sideways starts at the box edge: 1 + 2 × 0.71, about 2.41.
    for (const Vector2 p : first) {
        EXPECT_GE(p.y, diagonal * 1.0f - 1e-4f);
        EXPECT_LE(p.y, 2.0f + 1e-4f);
        EXPECT_LE(std::fabs(p.x), 1.0f + diagonal * 2.0f + 1e-4f);
    }
}

// 200×200 output, half height 1: 100 px per unit, world (0, 0) at pixel (100, 100). One particle one unit
// across, so it covers pixels 50..150 each way: a plain red square or circle, or a white-tinted blue circle
// sprite.
TEST(ParticleRendering, ParticlesDrawAsShapesOrSprites) {
    struct Probe {
        int x, y;
        bool inked;
    };
    struct Case {
        const char* what;
        ParticleSystem::Shape shape;
        bool withSprite;
        bool stopped;
        std::vector<Probe> probes;
    };
    // The probes tell the shapes apart by their corners. Pixel (55, 55) is about 64 px from the
    // centre, outside a circle of radius 50 but inside the square, while (100, 55) is 45 px away
    // and inside both. Pixel (40, 100) lies past the square's edge.
    const Case cases[] = {
        {"square",
         ParticleSystem::Shape::kSquare,
         false,
         false,
         {{100, 100, true}, {55, 55, true}, {145, 145, true}, {40, 100, false}}},
        {"circle",
         ParticleSystem::Shape::kCircle,
         false,
         false,
         {{100, 100, true}, {100, 55, true}, {55, 55, false}, {145, 145, false}}},
        {"sprite",
         ParticleSystem::Shape::kSquare,
         true,
         false,
         {{100, 100, true}, {100, 55, true}, {55, 55, false}, {145, 145, false}}},
        {"stopped", ParticleSystem::Shape::kSquare, false, true, {{100, 100, false}}},
    };
    const auto atlas = SpriteAtlas::LoadFolder(testsupport::TestDataPath("atlas/basic"));
    ASSERT_NE(atlas, nullptr);
    for (const Case& c : cases) {
        ParticleWorld w;
        auto* render = w.world.AddSystem(std::make_unique<RenderSystem>());
        GameObject* cameraObject = w.world.CreateGameObject("camera");
        cameraObject->SetTag(Camera::kMainCameraTag);
        auto* camera = cameraObject->AddComponent<Camera>();
        camera->orthographicSize = 1.0f;
        camera->backgroundColor = Color::Black();
        ParticleSystem* ps = w.Make([&](ParticleSystem& p) {
            p.burstCount = 1;
            p.startSize = {1.0f, 1.0f};
            // Equal start and end colours rule out any fade. White leaves the sprite's own blue
            // unchanged, so a blue pixel proves that the sprite was drawn and not a plain shape.
            p.startColor = p.endColor = c.withSprite ? Color::White() : Color{1, 0, 0, 1};
            p.shape = c.shape;
            if (c.withSprite) p.sprite = atlas->Get("blue_circle");
        });
        if (c.stopped) ps->Stop();
        // A stopped system stays registered as a drawable; it merely has no particles to draw,
        // which the black centre pixel confirms below.
        EXPECT_EQ(render->drawableCount(), 1u) << c.what;

        OffscreenTarget target(200, 200);
        ASSERT_TRUE(target.valid());
        // No world step is needed before rendering, as the burst already exists from Make, at age
        // zero and centred on the origin.
        render->Render(w.world, target.device());
        const SDL_Surface& pixels = target.Pixels();
        for (const Probe& p : c.probes) {
            const SDL_Color pixel = PixelAt(pixels, p.x, p.y);
            EXPECT_EQ(c.withSprite ? IsBlue(pixel) : IsRed(pixel), p.inked)
                << c.what << " at " << p.x << "," << p.y;
        }
    }
}

}  // namespace
}  // namespace engine
