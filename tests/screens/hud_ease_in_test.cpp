// The HUD's corner panels ease in with the run without holding back a touch or a label.
#include <gtest/gtest.h>

#include <string>

#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "screens/HudEaseIn.h"
#include "support/HeadlessGame.h"

namespace {

constexpr const char* kHud = "UIController/UI_Ingame";

// Brings the game from its start through the main menu to the moment the HUD appears, and stops
// there while the panels are still on their way. Every test begins at that moment.
class HudEase : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(game.ok()) << game.error();
        // The menu needs this time before its start button can be clicked.
        ASSERT_TRUE(game.Run("seconds 6"));
        ASSERT_TRUE(game.Run("click UIController/UI_Main/btn_start"));
        // Up to the first frame the HUD is drawn in.
        for (int i = 0; i < 120 && !Hud().activeInHierarchy(); ++i) ASSERT_TRUE(game.Run("frames 1"));
        ASSERT_TRUE(Hud().activeInHierarchy());
    }

    // The HUD is switched off until the run begins, and a plain search would not find it while
    // SetUp waits.
    engine::GameObject& Hud() { return *game.world().FindIncludingInactive(kHud); }
    engine::RectTransform& Rect(const char* name) {
        return *Hud().Find(name)->GetComponent<engine::RectTransform>();
    }
    pimoly::HudEaseIn& Ease() { return *Hud().GetComponent<pimoly::HudEaseIn>(); }
    const pimoly::HudEaseIn::Part& PartOf(const char* name) {
        for (const auto& p : Ease().parts())
            if (p.rect.get() == &Rect(name)) return p;
        // After the failure the first part is returned only because a reference is needed; its
        // values mean nothing to the caller.
        ADD_FAILURE() << name << " does not ease in";
        return Ease().parts().front();
    }

    testsupport::HeadlessGame game;
};

TEST_F(HudEase, PanelsComeInFromTheirEdgesAndSettleWhereTheyBelong) {
    // Without this the checks on the start positions could fail merely because the panels had
    // already arrived.
    ASSERT_TRUE(Ease().isRunning());
    EXPECT_LT(Rect("img_best_back").anchoredPosition.x, PartOf("img_best_back").rest.x - 100.0f)
        << "the best comes from the left";
    EXPECT_GT(Rect("grp_coin").anchoredPosition.x, PartOf("grp_coin").rest.x + 100.0f)
        << "the purse comes from the right";
    EXPECT_LT(Hud().Find("btn_pause")->localScale().x, 1.0f);

    // A little longer than the whole movement, so that even the last panel has settled.
    ASSERT_TRUE(game.Run("seconds 0.45"));
    EXPECT_FALSE(Ease().isRunning());
    for (const char* name : {"img_best_back", "txt_best", "txt_bestScore", "img_coin_back", "grp_coin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Rect(name).anchoredPosition, PartOf(name).rest);
    }
    EXPECT_FLOAT_EQ(Hud().Find("btn_pause")->localScale().x, 1.0f);
}

TEST_F(HudEase, ThePauseButtonTakesATouchWhileItPopsIn) {
    ASSERT_TRUE(Ease().isRunning());
    ASSERT_TRUE(game.Run(std::string("click ") + kHud + "/btn_pause"));
    // The click command reports a button it could not press in its output. The popup below shows
    // that the press also had its effect.
    EXPECT_EQ(game.TakeOutput().find("not pressed"), std::string::npos);
    EXPECT_EQ(game.Dump()["popups"], nlohmann::json::array({"popup_pause"}));
}

}  // namespace
