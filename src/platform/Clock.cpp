/*
 * Gives the game's local time from the system clock or, once a time is set, from a base moved on
 * by the real time fed in since.
 */
#include "platform/Clock.h"

#include <chrono>

namespace engine {

DateTime WallClock::Now() const {
    if (!set_) return HostNow();
    return base_.AddSeconds(realTime_ - baseRealTime_);
}

void WallClock::Set(DateTime localNow, double realTimeNow) {
    set_ = true;
    base_ = localNow;
    baseRealTime_ = realTimeNow;
}

void WallClock::SetRealTime(double secondsSinceStartup) {
    realTime_ = secondsSinceStartup;
}

void WallClock::Advance(double seconds) {
    if (!set_) {
        // Anchored at the latest fed real time, so the elapsed part starts from zero.
        Set(HostNow().AddSeconds(seconds), realTime_);
        return;
    }
    base_ = base_.AddSeconds(seconds);
}

DateTime WallClock::HostNow() {
    using namespace std::chrono;
    // Whole seconds go through the zone rules; the sub-second part is the same in any zone.
    const int64_t micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    int64_t seconds = micros / 1'000'000;
    int64_t subMicros = micros % 1'000'000;
    // Division truncates toward zero: -1 microsecond gives second 0 and remainder -1, turned here
    // into second -1 and 999'999.
    if (subMicros < 0) {
        seconds -= 1;
        subMicros += 1'000'000;
    }
    return DateTime::FromUnixSecondsLocal(seconds).Add(TimeSpan(subMicros * 10));
}

}  // namespace engine
