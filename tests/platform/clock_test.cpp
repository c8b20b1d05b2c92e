/*
 * Checks a wall clock that either follows the host or, once set, runs on real time fed to it by
 * the caller. Set pairs a date with a real time value, and Now then returns that date plus the
 * real time that has passed since that value. Advance shifts a set clock, or first pins one that
 * follows the host, and FollowHost undoes the pinning. Comparisons with the host need a tolerance
 * or a bracket, while a set clock is compared exactly.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <ostream>

namespace engine {

inline void PrintTo(const DateTime& d, std::ostream* os) {
    *os << d.ToIso() << " (" << d.Ticks() << " ticks)";
}

namespace {

// One minute before midnight, so that 60.5 seconds of fed time lands on the 25th.
const DateTime kEventStart(2026, 12, 24, 23, 59, 0);

TEST(WallClockTest, FollowsTheHostUntilSet) {
    WallClock clock;
    EXPECT_FALSE(clock.IsSet());
    // Fed real time has no say over a clock that follows the host.
    clock.SetRealTime(1e6);
    const DateTime host = DateTime::FromUnixSecondsLocal(static_cast<int64_t>(std::time(nullptr)));
    EXPECT_LT(std::abs((clock.Now() - host).TotalSeconds()), 5.0);
}

TEST(WallClockTest, SetClockRunsOnFedRealTimeOnly) {
    WallClock clock;
    clock.SetRealTime(12.0);
    clock.Set(kEventStart, 12.0);
    EXPECT_TRUE(clock.IsSet());
    EXPECT_EQ(clock.Now(), kEventStart);
    EXPECT_EQ(clock.Now(), kEventStart);  // no host time leaks in between reads

    clock.SetRealTime(72.5);
    EXPECT_EQ(clock.Now(), kEventStart.AddSeconds(60.5));
    EXPECT_EQ(clock.Now().Day(), 25);
}

TEST(WallClockTest, SetMeasuresFromTheGivenRealTime) {
    WallClock clock;
    clock.SetRealTime(10.0);
    // Set from a value taken two seconds before the latest frame.
    clock.Set(kEventStart, 8.0);
    EXPECT_EQ(clock.Now(), kEventStart.AddSeconds(2));
}

TEST(WallClockTest, HeadlessFramesAddUpExactly) {
    WallClock clock;
    clock.Set(kEventStart, 0.0);
    // Real time is fed as a running total and not as a step, so rounding cannot pile up: frame 90
    // gives exactly 1.5.
    for (int frame = 1; frame <= 90; ++frame) clock.SetRealTime(frame / 60.0);
    EXPECT_EQ(clock.Now(), kEventStart.AddSeconds(1.5));
}

TEST(WallClockTest, AdvanceMovesASetClockAndKeepsRunning) {
    WallClock clock;
    clock.SetRealTime(5.0);
    clock.Set(kEventStart, 5.0);
    clock.Advance(3600);
    EXPECT_EQ(clock.Now(), kEventStart.AddHours(1));
    clock.SetRealTime(6.0);
    EXPECT_EQ(clock.Now(), kEventStart.AddHours(1).AddSeconds(1));
    clock.Advance(-86400);
    EXPECT_EQ(clock.Now(), kEventStart.AddHours(1).AddSeconds(1).AddDays(-1));
}

TEST(WallClockTest, AdvanceFromTheHostSetsTheClock) {
    WallClock clock;
    clock.SetRealTime(3.0);
    // Host time passes during Advance, so the result is bracketed between readings taken before
    // and after it.
    const DateTime before = WallClock::HostNow();
    clock.Advance(86400);
    const DateTime after = WallClock::HostNow();
    ASSERT_TRUE(clock.IsSet());
    const DateTime advanced = clock.Now();
    EXPECT_GE(advanced, before.AddDays(1));
    EXPECT_LE(advanced, after.AddDays(1));
    // From here it is frozen until real time moves.
    EXPECT_EQ(clock.Now(), advanced);
    clock.SetRealTime(4.0);
    EXPECT_EQ(clock.Now(), advanced.AddSeconds(1));

    clock.FollowHost();
    EXPECT_FALSE(clock.IsSet());
    EXPECT_LT(std::abs((clock.Now() - WallClock::HostNow()).TotalSeconds()), 5.0);
}

}  // namespace
}  // namespace engine
