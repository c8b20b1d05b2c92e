#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pimoly::server {

// Text in the game's languages (EN, KO, JA, CHT, CHS); EN is always there and stands in for the others.
struct LocalizedText {
    std::map<std::string, std::string, std::less<>> byLanguage;
    const std::string& In(std::string_view language) const;
};

struct AchievementDefinition {
    std::string id;
    LocalizedText name;
    LocalizedText description;
};

struct LeaderboardDefinition {
    std::string id;
    LocalizedText name;
};

// The achievements and leaderboards the game reports to, as the console file defines them.
struct Console {
    std::vector<AchievementDefinition> achievements;  // in the console's order
    std::vector<LeaderboardDefinition> leaderboards;

    const AchievementDefinition* FindAchievement(std::string_view id) const;
    const LeaderboardDefinition* FindLeaderboard(std::string_view id) const;

    static std::optional<Console> Parse(std::string_view json, std::string* error);
    static std::optional<Console> Load(const std::string& path, std::string* error);
};

}  // namespace pimoly::server
