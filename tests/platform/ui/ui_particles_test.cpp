// The screens' particle effects: a fixed pool, bursts, a non-looping effect that ends by itself, real
// time at a frozen game, and a generator of their own.
#include <gtest/gtest.h>

#include "platform/Random.h"
#include "platform/World.h"
#include "platform/ui/UiParticles.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class UiParticlesTest : public ::testing::Test {
  protected:
    UiParticles* Make(bool loop) {
        auto* p = world.CreateGameObject("fx")->AddComponent<UiParticles>();
        p->maxParticles = 10;
        p->rateOverTime = 600.0f;  // far more than the pool holds
        p->burst = 4;
        p->loop = loop;
        p->duration = 0.2f;
        p->lifetime = {0.5f, 0.5f};
        p->playOnEnable = false;
        p->Stop();  // added outside a scene build, it woke and started before these settings
        world.Step(kFrame);
        return p;
    }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) world.Step(kFrame);
    }
    World world;
};

TEST_F(UiParticlesTest, TheBurstComesAtOnceAndThePoolCapsWhatIsAlive) {
    auto* p = Make(true);
    EXPECT_EQ(p->aliveCount(), 0);
    p->Play();
    EXPECT_EQ(p->aliveCount(), 4);
    Seconds(0.3);
    EXPECT_EQ(p->aliveCount(), 10);
    p->Stop();
    EXPECT_EQ(p->aliveCount(), 0);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(UiParticlesTest, AnEffectThatDoesNotLoopEndsAfterItsLastParticleAndRunsWhileTheGameIsFrozen) {
    world.time().SetTimeScale(0.0f);
    auto* p = Make(false);
    p->Play();
    Seconds(0.1);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_GT(p->aliveCount(), 0);
    Seconds(0.7);  // emission stops at 0.2 s; the last particles live 0.5 s
    EXPECT_EQ(p->aliveCount(), 0);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(UiParticlesTest, EffectsLeaveTheGamesRandomDrawsAlone) {
    Random::Shared().InitState(7);
    const uint32_t expected = Random::Shared().NextUInt32();
    Random::Shared().InitState(7);
    auto* p = Make(true);
    p->Play();
    Seconds(0.5);
    EXPECT_EQ(Random::Shared().NextUInt32(), expected);
}

}  // namespace
}  // namespace engine
