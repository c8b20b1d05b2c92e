/*
 * Totals the scaled and the allowed game time frame by frame for Passes to judge; one frame over
 * its bound marks the run as failed until Reset.
 */
#include "game/PlayIntegrity.h"

#include <algorithm>

namespace pimoly {

void PlayIntegrity::Reset() {
    *this = PlayIntegrity();
}

void PlayIntegrity::OnTimeScaleSet(float scale) {
    scaleNow_ = scale;
}

void PlayIntegrity::OnFrame(float scaledDelta, float realDelta) {
    // Going from 1 to 3 within a 0.02 s frame allows 0.06 s; the frame after it is measured by 3
    // alone.
    const double scale = std::min(kMaxGameScale, static_cast<double>(std::max(scaleBeforeFrame_, scaleNow_)));
    const double allowed = static_cast<double>(realDelta) * scale;
    if (scaledDelta > allowed * (1.0 + kTolerance) + 1e-6) violated_ = true;
    scaledTotal_ += scaledDelta;
    allowedTotal_ += allowed;
    scaleBeforeFrame_ = scaleNow_;
}

bool PlayIntegrity::Passes(double score, double pointsPerGameSecond) const {
    if (violated_) return false;
    if (scaledTotal_ > allowedTotal_ * (1.0 + kTolerance) + 1e-6) return false;
    return score <= allowedTotal_ * pointsPerGameSecond * (1.0 + kTolerance) + 1.0;
}

}  // namespace pimoly
