#pragma once

namespace pimoly {

// Guards leaderboard reports against runs played at a manipulated game speed.
//
// The rule: the game itself is the only thing that changes the time scale during a run, and it reports
// every value it sets (OnTimeScaleSet). Each frame the run feeds the scaled and the real time of that
// frame. A frame may advance the game by at most its real time multiplied by the larger of the scale set
// before the frame and the scale set during it (a change made mid-frame takes effect in the next frame),
// and never faster than the highest scale the game ever sets (kMaxGameScale, the power mode). The score
// may not exceed the points that the allowed game time could earn. Ramps, the power mode, freezes and
// pauses all stay inside these bounds; a run whose frames advanced faster than any scale the game set,
// or whose score outruns its game time, fails.
class PlayIntegrity {
  public:
    static constexpr double kMaxGameScale = 3.0;
    static constexpr double kTolerance = 1e-3;  // float rounding of frame times and the score sum

    void Reset();
    void OnTimeScaleSet(float scale);
    void OnFrame(float scaledDelta, float realDelta);
    // Whether a run with this score passes, at this many points per second of game time.
    bool Passes(double score, double pointsPerGameSecond) const;

    double scaledTotal() const { return scaledTotal_; }
    double allowedTotal() const { return allowedTotal_; }
    bool frameViolation() const { return violated_; }
    // The last scale the game reported.
    float reportedScale() const { return scaleNow_; }

  private:
    double scaledTotal_ = 0.0;
    double allowedTotal_ = 0.0;
    float scaleBeforeFrame_ = 1.0f;
    float scaleNow_ = 1.0f;
    bool violated_ = false;
};

}  // namespace pimoly
