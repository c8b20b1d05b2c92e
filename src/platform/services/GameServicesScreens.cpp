/*
 * Builds an overlay with two panels, achievements and a leaderboard, and fills them from the data
 * handed to each show call. The object tree is made once, on the first show, with a fixed number
 * of rows; later shows only rewrite texts, sprites and active flags. Rows and labels are found by
 * name, so the names given in the build must match those the show methods look up. The root's
 * active flag says whether anything is open, and the panels' own flags say which of the two it is.
 */
#include "platform/services/GameServicesScreens.h"

#include <string>
#include <utility>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"

namespace engine {

namespace {

constexpr const char* kRootName = "GameServicesUI";
constexpr const char* kAchievementsPanel = "pnl_achievements";
constexpr const char* kLeaderboardPanel = "pnl_leaderboard";
// Above the game's screens and its loading indicator.
constexpr int kSortingOrder = 90;

const Color kNavy = Color::FromRgba8(46, 90, 136);
const Color kInk = Color::FromRgba8(40, 52, 70);
const Color kGrey = Color::FromRgba8(112, 122, 138);

using uibuild::Element;
using uibuild::ImageAt;
using uibuild::Label;

// A null parent, an unknown path and an object without a Text all give null, so SetText quietly
// does nothing in those cases.
Text* LabelOf(GameObject* parent, const std::string& path) {
    GameObject* object = parent ? parent->Find(path) : nullptr;
    return object ? object->GetComponent<Text>() : nullptr;
}

void SetText(GameObject* parent, const std::string& path, const std::string& text) {
    if (auto* label = LabelOf(parent, path)) label->SetText(text);
}

// Building and filling both take row names from here, counting from zero: "row_0" to "row_8" for
// the nine achievements.
std::string RowName(int i) {
    return "row_" + std::to_string(i);
}

}  // namespace

GameServicesScreens::GameServicesScreens(Texts texts) : texts_(std::move(texts)) {}

// Null until Build has stored the root. The show methods use the result without a test because
// they return early when Build fails.
GameObject* GameServicesScreens::Panel(const char* name) const {
    GameObject* root = root_.get();
    return root ? root->Find(name) : nullptr;
}

// Returns true at once when the tree exists, and false without a running world, in which case a
// later call tries again. The atlas is kept in atlas_, so a retry does not load it twice.
bool GameServicesScreens::Build() {
    if (root_) return true;
    World* world = World::Current();
    if (!world) return false;
    if (!atlas_) atlas_ = Resources::LoadAtlas("atlas/atl_services");
    const SpriteAtlas* atlas = atlas_.get();

    auto* root = uibuild::OverlayRoot(*world, kRootName, kSortingOrder, Color{0.05f, 0.08f, 0.16f, 0.72f});

    const auto closeButton = [&](GameObject* panel) {
        auto* image = ImageAt(*world, atlas, "btn_close", panel, AnchorPresets::TopRight, {-18.0f, -18.0f},
                              {76.0f, 76.0f}, "services_btn_close", true);
        auto* button = image->gameObject().AddComponent<Button>();
        button->targetGraphic = image;
        // The listener outlives this call, so it captures only this and none of the locals that
        // the enclosing lambda holds by reference.
        button->onClick.AddListener([this] { Close(); });
    };

    // Achievements: nine rows, an icon each.
    auto* achievements = ImageAt(*world, atlas, kAchievementsPanel, root, AnchorPresets::MiddleCenter,
                                 {0.0f, 0.0f}, {780.0f, 600.0f}, "services_panel", true);
    GameObject* a = &achievements->gameObject();
    Label(*world, "txt_title", a, AnchorPresets::TopCenter, {0.0f, -40.0f}, {600.0f, 50.0f}, 36.0f,
          Color::White(), TextAlign::kCenter);
    Label(*world, "txt_summary", a, AnchorPresets::TopLeft, {90.0f, -40.0f}, {120.0f, 40.0f}, 26.0f,
          Color::White(), TextAlign::kCenter);
    closeButton(a);
    for (int i = 0; i < kAchievementRows; ++i) {
        // Rows are 54 apart and 50 high, which leaves a gap of 4: row 0 sits at -112 and row 8 at
        // -112 - 432 = -544.
        auto* row = ImageAt(*world, atlas, RowName(i).c_str(), a, AnchorPresets::TopCenter,
                            {0.0f, -112.0f - 54.0f * static_cast<float>(i)}, {720.0f, 50.0f}, "services_row");
        GameObject* r = &row->gameObject();
        ImageAt(*world, atlas, "img_icon", r, AnchorPresets::MiddleLeft, {30.0f, 0.0f}, {42.0f, 42.0f},
                "services_lock");
        Label(*world, "txt_name", r, AnchorPresets::MiddleLeft, {180.0f, 0.0f}, {230.0f, 40.0f}, 21.0f,
              kNavy);
        Label(*world, "txt_description", r, AnchorPresets::MiddleLeft, {518.0f, 0.0f}, {396.0f, 40.0f}, 17.0f,
              kGrey);
    }
    Label(*world, "txt_message", a, AnchorPresets::MiddleCenter, {0.0f, 0.0f}, {640.0f, 60.0f}, 26.0f, kInk,
          TextAlign::kCenter);

    // A leaderboard: the top ten and the player's own row under them when it is not among them.
    auto* board = ImageAt(*world, atlas, kLeaderboardPanel, root, AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                          {780.0f, 600.0f}, "services_panel", true);
    GameObject* l = &board->gameObject();
    Label(*world, "txt_title", l, AnchorPresets::TopCenter, {0.0f, -40.0f}, {600.0f, 50.0f}, 36.0f,
          Color::White(), TextAlign::kCenter);
    closeButton(l);
    // One turn more than kScoreRows: the extra, last one makes "row_me", the player's row under
    // the top.
    for (int i = 0; i <= kScoreRows; ++i) {
        const bool meRow = i == kScoreRows;
        // The last row gets 10 more than the usual step of 42 to set it apart: row 9 is at -490
        // and "row_me" at -112 - 420 - 10 = -542.
        const float y = -112.0f - 42.0f * static_cast<float>(i) - (meRow ? 10.0f : 0.0f);
        // The string RowName returns lives until the end of this full expression, so its c_str()
        // holds for the whole call.
        auto* row = ImageAt(*world, atlas, meRow ? "row_me" : RowName(i).c_str(), l, AnchorPresets::TopCenter,
                            {0.0f, y}, {720.0f, 38.0f}, "services_row");
        GameObject* r = &row->gameObject();
        Label(*world, "txt_rank", r, AnchorPresets::MiddleLeft, {50.0f, 0.0f}, {80.0f, 34.0f}, 22.0f, kNavy,
              TextAlign::kCenter);
        Label(*world, "txt_name", r, AnchorPresets::MiddleLeft, {280.0f, 0.0f}, {340.0f, 34.0f}, 22.0f, kInk);
        Label(*world, "txt_score", r, AnchorPresets::MiddleRight, {-110.0f, 0.0f}, {200.0f, 34.0f}, 22.0f,
              kNavy, TextAlign::kRight);
    }
    Label(*world, "txt_message", l, AnchorPresets::MiddleCenter, {0.0f, 0.0f}, {640.0f, 60.0f}, 26.0f, kInk,
          TextAlign::kCenter);

    // Everything starts hidden; a show call turns on its own panel and then the root.
    achievements->gameObject().SetActive(false);
    board->gameObject().SetActive(false);
    root->SetActive(false);
    // Stored last, so a set root_ means that both panels and all their rows have been created.
    root_ = root;
    return true;
}

void GameServicesScreens::ShowAchievements(const std::vector<AchievementRow>& rows,
                                           const std::string& message) {
    if (!Build()) return;
    GameObject* panel = Panel(kAchievementsPanel);
    // The other panel goes off first, since both sit at the same place and Shown reports the first
    // active one.
    Panel(kLeaderboardPanel)->SetActive(false);
    SetText(panel, "txt_title", texts_.achievements);
    int unlocked = 0;
    for (int i = 0; i < kAchievementRows; ++i) {
        GameObject* row = panel->Find(RowName(i));
        // Any message hides all the rows, even when some were passed. Without one, the rows beyond
        // the end of the list are hidden, so nothing is left over from a longer list shown before.
        const bool shown = message.empty() && i < static_cast<int>(rows.size());
        row->SetActive(shown);
        if (!shown) continue;
        const AchievementRow& a = rows[static_cast<size_t>(i)];
        unlocked += a.unlocked ? 1 : 0;
        SetText(row, "txt_name", a.name);
        SetText(row, "txt_description", a.description);
        if (auto* icon = row->Find("img_icon")->GetComponent<Image>())
            icon->sprite = atlas_ ? atlas_->Get(a.unlocked ? "services_trophy" : "services_lock") : nullptr;
        // A locked achievement shows faded, as the phone's own screens show it.
        if (auto* back = row->GetComponent<Image>())
            back->color = Color{1.0f, 1.0f, 1.0f, a.unlocked ? 1.0f : 0.6f};
    }
    // With nine rows and three unlocked this reads "3 / 9"; a message blanks it.
    SetText(panel, "txt_summary",
            message.empty() ? std::to_string(unlocked) + " / " + std::to_string(rows.size()) : std::string());
    SetText(panel, "txt_message", message);
    panel->SetActive(true);
    root_->SetActive(true);
}

void GameServicesScreens::ShowLeaderboard(const std::string& title, const std::vector<ScoreRow>& top,
                                          const std::optional<ScoreRow>& me, const std::string& message) {
    if (!Build()) return;
    GameObject* panel = Panel(kLeaderboardPanel);
    Panel(kAchievementsPanel)->SetActive(false);
    SetText(panel, "txt_title", title.empty() ? texts_.leaderboard : title);
    // Fills a top row and the separate player's row alike. The background is chosen anew each
    // time, as the same row may hold another player on the next show.
    const auto fill = [&](GameObject* row, const ScoreRow& s) {
        SetText(row, "txt_rank", std::to_string(s.rank));
        // The player's own row outside the top carries no name: it is "you".
        SetText(row, "txt_name",
                !s.mine ? s.name : (s.name.empty() ? texts_.you : s.name + " (" + texts_.you + ")"));
        SetText(row, "txt_score", s.score);
        if (auto* back = row->GetComponent<Image>()) {
            back->sprite = atlas_ ? atlas_->Get(s.mine ? "services_row_me" : "services_row") : nullptr;
        }
    };
    bool meAmongTop = false;
    for (int i = 0; i < kScoreRows; ++i) {
        GameObject* row = panel->Find(RowName(i));
        const bool shown = i < static_cast<int>(top.size());
        row->SetActive(shown);
        if (!shown) continue;
        fill(row, top[static_cast<size_t>(i)]);
        // Only rows actually drawn count here, so an own entry beyond the tenth does not suppress
        // the separate row.
        meAmongTop = meAmongTop || top[static_cast<size_t>(i)].mine;
    }
    GameObject* meRow = panel->Find("row_me");
    // A player ranked 42nd gets this row; one already marked in the top ten does not appear twice.
    meRow->SetActive(me.has_value() && !meAmongTop);
    if (me && !meAmongTop) fill(meRow, *me);
    SetText(panel, "txt_message", message);
    panel->SetActive(true);
    root_->SetActive(true);
}

void GameServicesScreens::Close() {
    // Only the root goes off. The panel keeps its own active flag, which is why Shown looks at the
    // root before the panels.
    if (GameObject* root = root_.get()) root->SetActive(false);
}

std::string GameServicesScreens::Shown() const {
    GameObject* root = root_.get();
    if (!root || !root->activeSelf()) return {};
    if (GameObject* a = Panel(kAchievementsPanel); a && a->activeSelf()) return "achievements";
    if (GameObject* l = Panel(kLeaderboardPanel); l && l->activeSelf()) return "leaderboard";
    return {};
}

}  // namespace engine
