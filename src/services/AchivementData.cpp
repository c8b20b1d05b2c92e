/*
 * Turns an achievement type into its identifier by using the type's number as an index, so the
 * build setting must list the identifiers in enum order.
 */
#include "services/AchivementData.h"

#include <array>
#include <string_view>

#ifndef PIMOLY_ACHIEVEMENT_IDS
#error "PIMOLY_ACHIEVEMENT_IDS must come from the build settings"
#endif
#ifndef PIMOLY_LEADERBOARD_ID
#error "PIMOLY_LEADERBOARD_ID must come from the build settings"
#endif

namespace pimoly {

namespace {

// The nine identifiers in the order of the achievement types.
constexpr std::array<std::string_view, 9> kAchievementIds = {PIMOLY_ACHIEVEMENT_IDS};

}  // namespace

// More than nine identifiers fail to compile, while a shorter list leaves the last types with an
// empty one.
std::string AchivementData::GetAchivementID(EnumExpression::AchivementType type) {
    const auto index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(kAchievementIds.size())) return {};
    return std::string(kAchievementIds[static_cast<size_t>(index)]);
}

std::string AchivementData::GetLeaderboardID() {
    return PIMOLY_LEADERBOARD_ID;
}

}  // namespace pimoly
