#pragma once

#include "platform/DateTime.h"

namespace engine {

// The local date and time the game sees (daily rewards, seasonal events). It follows the
// host's clock until set; once set it runs only on the real time the engine feeds through
// SetRealTime, so a headless run fed 1/60 s per frame reads the same times every run.
// Main thread only.
class WallClock {
  public:
    // Host local time (system clock through the TZ rules) when not set.
    DateTime Now() const;

    // From now on Now() == localNow + (fed real time - realTimeNow). realTimeNow is on the
    // same scale as SetRealTime, usually its latest value.
    void Set(DateTime localNow, double realTimeNow);
    // Called by the engine every frame with its real time since startup, in seconds.
    void SetRealTime(double secondsSinceStartup);
    double RealTime() const { return realTime_; }

    // Moves a set clock by seconds (negative goes back). A clock following the host becomes
    // a set clock at host-now + seconds.
    void Advance(double seconds);

    bool IsSet() const { return set_; }
    // Back to following the host.
    void FollowHost() { set_ = false; }

    static DateTime HostNow();

  private:
    bool set_ = false;
    DateTime base_;
    double baseRealTime_ = 0.0;
    double realTime_ = 0.0;
};

}  // namespace engine
