#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Object.h"

namespace engine {

class SpriteAtlas;

// The desktop game services' own screens, drawn over the game on a canvas above every screen of it: the
// achievements (name, description, locked or unlocked) and a leaderboard's top with the player's own row.
// Built in the running world when first shown and kept across its scene loads; a dark backdrop takes the
// pointer, so nothing under it is pressed while one is open.
class GameServicesScreens {
  public:
    struct Texts {
        std::string achievements;
        std::string leaderboard;
        std::string you;
    };
    struct AchievementRow {
        std::string name;
        std::string description;
        bool unlocked = false;
    };
    struct ScoreRow {
        int64_t rank = 0;
        std::string name;
        std::string score;
        bool mine = false;
    };

    static constexpr int kAchievementRows = 9;
    static constexpr int kScoreRows = 10;

    explicit GameServicesScreens(Texts texts);
    // The titles and the player's own name, shown from the next screen on.
    void SetTexts(Texts texts) { texts_ = std::move(texts); }

    // A message (the service cannot be reached, no scores yet) shows where the rows would be.
    void ShowAchievements(const std::vector<AchievementRow>& rows, const std::string& message);
    void ShowLeaderboard(const std::string& title, const std::vector<ScoreRow>& top,
                         const std::optional<ScoreRow>& me, const std::string& message);
    void Close();
    // "achievements", "leaderboard" or empty.
    std::string Shown() const;

  private:
    bool Build();
    GameObject* Panel(const char* name) const;

    Texts texts_;
    Ref<GameObject> root_;
    std::shared_ptr<SpriteAtlas> atlas_;
};

}  // namespace engine
