#pragma once

#include <string>

#include "core/EnumExpression.h"

namespace pimoly {

// The game-services console's identifiers for the nine achievements and the one leaderboard. They are
// build settings (PIMOLY_ACHIEVEMENT_IDS, PIMOLY_LEADERBOARD_ID).
struct AchivementData {
    // The identifier of an achievement; empty for a value outside the nine.
    static std::string GetAchivementID(EnumExpression::AchivementType type);
    static std::string GetLeaderboardID();
};

}  // namespace pimoly
