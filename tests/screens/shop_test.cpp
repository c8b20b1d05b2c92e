// The shop in the real game: the snapping carousel, the buy and play buttons, the closing animation,
// and a skin bought and played through the automation interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "resources/AtlasManager.h"
#include "runner/PlayerController.h"
#include "scenes/game/ShopScreen.h"
#include "screens/ScrollRectSnap.h"
#include "screens/UI_Result.h"
#include "screens/UI_Shop.h"
#include "support/HeadlessGame.h"
#include "ui/UIController.h"
#include "world/ImageAnimation.h"

namespace {

using pimoly::GameController;
using pimoly::ScrollRectSnap;
using pimoly::UI_Shop;
using pimoly::UIController;
using Skin = pimoly::EnumExpression::PlayerSkinType;
using Sprite = UI_Shop::ShopSpriteType;

// The shop object of the scene, built here while the scene does not build one itself.
engine::GameObject* EnsureShop(testsupport::HeadlessGame& game) {
    auto* ui = UIController::instance();
    if (!ui) return nullptr;
    if (auto* shop = ui->obj_shop.get()) return shop;
    auto* shop = game.world().CreateGameObject("UI_Shop", &ui->gameObject());
    pimoly::BuildShopScreen(game.world(), *shop);
    ui->obj_shop = shop;
    return shop;
}

int Count(const nlohmann::json& list, const std::string& value) {
    if (!list.is_array()) return 0;
    return static_cast<int>(std::count(list.begin(), list.end(), value));
}

class Shop : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old game goes first: it saves as it quits.
        game.reset();
        game = std::make_unique<testsupport::HeadlessGame>();
        ASSERT_TRUE(game->ok()) << game->error();
        // Frames first: the splash scene is no place to ask for the state.
        for (int i = 0; i < 400; ++i) {
            Frames(5);
            if (Status() == "Main") break;
        }
        ASSERT_EQ(Status(), "Main");
        root = EnsureShop(*game);
        ASSERT_NE(root, nullptr);
    }

    void Open() {
        UIController::instance()->SetActiveShop(true);
        Frames(40);  // the list settles on the equipped skin
        shop = root->GetComponent<UI_Shop>();
        snap = root->GetComponentInChildren<ScrollRectSnap>();
        ASSERT_NE(shop, nullptr);
        ASSERT_NE(snap, nullptr);
        game->Dump();  // forget the sounds so far
    }
    // Puts the list where a released drag would leave it and lets it settle.
    void CentreSkin(int skin) {
        snap->panel->anchoredPosition.x = -280.0f * static_cast<float>(skin);
        Frames(30);
        ASSERT_EQ(snap->minImageNum, skin);
    }

    void Frames(int n) { ASSERT_TRUE(game->Run("frames " + std::to_string(n))); }
    void Seconds(double s) { ASSERT_TRUE(game->Run("seconds " + std::to_string(s))); }
    std::string Status() {
        const auto status = game->Dump()["status"];
        return status.is_string() ? status.get<std::string>() : std::string();
    }
    GameController& gc() { return *GameController::instance(); }
    engine::GameObject* Buy() { return root->Find("Panel/grp_button/btn_buy"); }
    engine::GameObject* Play() { return root->Find("Panel/grp_button/btn_play"); }
    engine::Image* SkinImage(int i) { return snap->img_characters[static_cast<size_t>(i)].get(); }

    std::unique_ptr<testsupport::HeadlessGame> game;
    engine::GameObject* root = nullptr;
    UI_Shop* shop = nullptr;
    ScrollRectSnap* snap = nullptr;
};

TEST_F(Shop, ReleasedListSnapsToTheNearestSkinAndATieGoesToTheHigherOne) {
    Open();
    ASSERT_EQ(snap->imgDistance, 280);
    struct Case {
        float x;
        int nearest;
    };
    // Halfway between two skins is a tie.
    const Case cases[] = {{-139.0f, 0}, {-140.0f, 1}, {-141.0f, 1}, {-420.0f, 2}, {-700.0f, 3}, {-600.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        snap->panel->anchoredPosition.x = c.x;
        Frames(1);
        EXPECT_EQ(snap->minImageNum, c.nearest);
        // One frame of 1/60 s closes 25/60 of the gap to the nearest skin.
        const float target = -280.0f * static_cast<float>(c.nearest);
        EXPECT_NEAR(snap->panel->anchoredPosition.x, c.x + (target - c.x) * (25.0f / 60.0f), 0.01f);
        EXPECT_FLOAT_EQ(snap->panel->anchoredPosition.y, 0.0f);
    }
}

TEST_F(Shop, DraggingHoldsTheListAndReleasingSettlesIt) {
    Open();
    snap->StartDrag();
    snap->panel->anchoredPosition.x = -100.0f;
    Frames(20);
    EXPECT_FLOAT_EQ(snap->panel->anchoredPosition.x, -100.0f);
    snap->EndDrag();
    Frames(60);
    EXPECT_NEAR(snap->panel->anchoredPosition.x, 0.0f, 0.01f);
    EXPECT_EQ(snap->minImageNum, 0);
}

TEST_F(Shop, ANewCentredSkinTurnsOnceAndDressesTheShop) {
    Open();
    ASSERT_EQ(snap->minImageNum, 0);
    EXPECT_EQ(root->Find("Panel/img_title")->GetComponent<engine::Image>()->sprite,
              shop->shopSpritePool[static_cast<size_t>(Sprite::TITLE_NORMAL)]);
    EXPECT_FALSE(root->Find("Panel/grp_power")->activeSelf());  // the normal skin has no dash
    CentreSkin(1);
    EXPECT_EQ(Count(game->Dump()["sounds"], "TURN"), 1);
    EXPECT_EQ(shop->m_curSkinType, 1);
    // The dino is not owned: a silhouette, the unknown title and the buy button.
    EXPECT_EQ(root->Find("Panel/img_title")->GetComponent<engine::Image>()->sprite,
              shop->shopSpritePool[static_cast<size_t>(Sprite::TITLE_QUESTION)]);
    EXPECT_FLOAT_EQ(SkinImage(1)->color.r, 0.0f);
    EXPECT_TRUE(SkinImage(1)->gameObject().GetComponent<pimoly::ImageAnimation>()->enabled());
    EXPECT_FALSE(SkinImage(0)->gameObject().GetComponent<pimoly::ImageAnimation>()->enabled());
    EXPECT_TRUE(Buy()->activeSelf());
    EXPECT_FALSE(Play()->activeSelf());
    // Its dash is teased before it is bought.
    EXPECT_TRUE(root->Find("Panel/grp_power")->activeSelf());
    // The enlarged skin and the one it replaced ease to their scales; the rest stand at 1.
    EXPECT_NEAR(SkinImage(1)->gameObject().localScale().x, ScrollRectSnap::kSelectedScale, 0.01f);
    EXPECT_NEAR(SkinImage(0)->gameObject().localScale().x, 1.0f, 0.01f);
    Frames(30);
    EXPECT_EQ(Count(game->Dump()["sounds"], "TURN"), 0);
}

TEST_F(Shop, TheBuyButtonNeedsExactlyThePrice) {
    struct Case {
        int coins;
        bool live;
    };
    const Case cases[] = {{1500, true}, {1499, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        SetUp();
        gc().SetMyCoin(c.coins);
        Open();
        CentreSkin(static_cast<int>(Skin::Dino));
        game->Dump();
        auto* buy = Buy();
        EXPECT_EQ(buy->GetComponent<engine::Image>()->sprite,
                  shop->shopSpritePool[static_cast<size_t>(c.live ? Sprite::BTN : Sprite::BTN_B)]);
        EXPECT_EQ(buy->GetComponent<engine::Button>()->interactable, c.live);
        for (const char* child : {"txt_buy", "img_coin", "txt_coin"}) {
            SCOPED_TRACE(child);
            const engine::Color color = buy->Find(child)->GetComponent<engine::Graphic>()->color;
            EXPECT_FLOAT_EQ(color.a, c.live ? 1.0f : 0.5f);
            EXPECT_FLOAT_EQ(color.r, 1.0f);
        }
        EXPECT_EQ(buy->Find("txt_coin")->GetComponent<engine::Text>()->text(), "1500");

        shop->OnClick_BTN_Buy();
        const auto dump = game->Dump();
        EXPECT_EQ(Count(dump["sounds"], "BUY"), 1);
        EXPECT_EQ(dump["coins"].get<int>(), c.live ? 0 : c.coins);
        EXPECT_EQ(Count(dump["owned"], "dino"), c.live ? 1 : 0);
        EXPECT_EQ(Play()->activeSelf(), c.live);
        EXPECT_EQ(Buy()->activeSelf(), !c.live);
        EXPECT_FLOAT_EQ(SkinImage(1)->color.r, c.live ? 1.0f : 0.0f);
        EXPECT_EQ(root->Find("Panel/grp_coin/txt_coin")->GetComponent<engine::Text>()->text(),
                  std::to_string(c.live ? 0 : c.coins));
        EXPECT_EQ(gc().curSkinType, Skin::Normal);  // buying does not equip
        if (c.live) {
            // The bought skin animates in colour.
            auto* frames = SkinImage(1)->gameObject().GetComponent<pimoly::ImageAnimation>();
            EXPECT_TRUE(frames->enabled());
            const auto before = SkinImage(1)->sprite;
            Frames(frames->spritePerFrame);
            EXPECT_NE(SkinImage(1)->sprite, nullptr);
            Frames(frames->spritePerFrame);
            EXPECT_NE(SkinImage(1)->sprite, before);
        }
    }
}

TEST_F(Shop, TheSecondBoughtSkinIsAGeniusTransformer) {
    gc().SetMyCoin(3000);
    Open();
    struct Case {
        Skin skin;
        int reports;
    };
    const Case cases[] = {{Skin::Dino, 0}, {Skin::Fox, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.skin));
        CentreSkin(static_cast<int>(c.skin));
        shop->OnClick_BTN_Buy();
        EXPECT_EQ(Count(game->Dump()["reports"], "genius_transformer:100"), c.reports);
    }
    EXPECT_EQ(gc().GetMyCoin(), 0);
}

TEST_F(Shop, PlayEquipsTheCentredSkinAfterThreeTenthsOfASecond) {
    struct Case {
        Skin centred;
        bool change;
    };
    const Case cases[] = {{Skin::Normal, false}, {Skin::Dino, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.change));
        SetUp();
        gc().purchaseInfo->Set("dino", true);
        Open();
        CentreSkin(static_cast<int>(c.centred));
        game->Dump();
        shop->OnClick_BTN_Play();
        Seconds(0.25);
        EXPECT_EQ(gc().curSkinType, Skin::Normal);
        Seconds(0.1);
        EXPECT_EQ(gc().curSkinType, c.centred);
        EXPECT_EQ(Count(game->Dump()["sounds"], "DASH_CHANGE"), c.change ? 1 : 0);
        EXPECT_TRUE(root->activeSelf());  // still closing
        Seconds(0.3);
        EXPECT_FALSE(root->activeSelf());
    }
}

TEST_F(Shop, ExitReleasesTheFramesAndClosesAtTheEndOfTheAnimation) {
    Open();
    auto* atlases = pimoly::AtlasManager::instance();
    ASSERT_NE(atlases, nullptr);
    EXPECT_TRUE(atlases->dic_myAtlas.count(UI_Shop::kShopAtlas));
    const std::weak_ptr<engine::SpriteAtlas> opened = atlases->dic_myAtlas.at(UI_Shop::kShopAtlas);
    shop->OnClick_BTN_Exit();
    EXPECT_FALSE(atlases->dic_myAtlas.count(UI_Shop::kShopAtlas));
    Frames(1);
    EXPECT_EQ(root->Find("Panel/img_title")->GetComponent<pimoly::SlideMotion>()->currentState(),
              "disappear");
    EXPECT_EQ(root->Find("Panel/grp_button")->GetComponent<pimoly::SlideMotion>()->currentState(),
              "disappear");
    Seconds(0.4);
    EXPECT_TRUE(root->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(root->activeSelf());
    // The hidden shop keeps none of the skins' pictures, so their atlas and its pixels are gone.
    EXPECT_TRUE(opened.expired());

    // Open again: the frames come from the atlas loaded anew and the title pops in again.
    Open();
    ASSERT_TRUE(atlases->dic_myAtlas.count(UI_Shop::kShopAtlas));
    const auto& reloaded = atlases->dic_myAtlas.at(UI_Shop::kShopAtlas);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SkinImage(i)->gameObject().GetComponent<pimoly::ImageAnimation>()->m_atlas, reloaded) << i;
    EXPECT_EQ(root->Find("Panel/img_title")->GetComponent<pimoly::SlideMotion>()->currentState(), "idle");
    EXPECT_FLOAT_EQ(root->Find("Panel/img_title")->localScale().x, 1.0f);
}

TEST_F(Shop, ClosingOverANewRecordShowsItsParticlesAgain) {
    auto* ui = UIController::instance();
    auto* resultRoot = ui->GetUI(GameController::GameStatus::Result);
    ASSERT_NE(resultRoot, nullptr);
    auto* result = resultRoot->GetComponent<pimoly::UI_Result>();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->ptcBestscoreEffect.get(), nullptr);
    gc().isNewRecord = true;
    gc().currentStatus = GameController::GameStatus::Result;
    result->SetActiveBestScoreEffect(false);
    Open();
    shop->ExitShop();
    EXPECT_TRUE(result->ptcBestscoreEffect->activeSelf());
    EXPECT_TRUE(result->ptcBestscorePaperEffect->activeSelf());
}

// The whole road through the automation interface: open the shop from the menu, drag to the dino, buy
// it with exactly its price, play it, and run with it; the shop buttons of the menu and the result wear it.
TEST_F(Shop, ADinoBoughtWithExactlyItsPriceIsPlayed) {
    gc().SetMyCoin(1500);
    Seconds(2.5);  // the start prompt is up
    const auto click = [this](const std::string& path) {
        ASSERT_TRUE(game->Run("click " + path)) << game->lastError();
        EXPECT_EQ(game->TakeOutput().find("not pressed"), std::string::npos) << path;
    };
    click("UIController/UI_Main/obj_btn_shop");
    Seconds(1);
    ASSERT_TRUE(root->activeSelf());
    // One skin's width to the left, at the height of the list.
    ASSERT_TRUE(game->Run("drag 700 306 420 306 0.5")) << game->lastError();
    Seconds(1);
    snap = root->GetComponentInChildren<ScrollRectSnap>();
    ASSERT_EQ(snap->minImageNum, static_cast<int>(Skin::Dino));
    click("UIController/UI_Shop/Panel/grp_button/btn_buy");
    auto dump = game->Dump();
    EXPECT_EQ(dump["coins"].get<int>(), 0);
    EXPECT_EQ(Count(dump["owned"], "dino"), 1);
    click("UIController/UI_Shop/Panel/grp_button/btn_play");
    Seconds(1);
    EXPECT_FALSE(root->activeSelf());
    dump = game->Dump();
    EXPECT_EQ(dump["skin"], "Dino");
    EXPECT_EQ(Count(dump["sounds"], "DASH_CHANGE"), 1);
    const auto sprite = [this](const std::string& path) {
        EXPECT_TRUE(game->Run("object " + path)) << game->lastError();
        return nlohmann::json::parse(game->TakeOutput()).value("sprite", std::string());
    };
    // The skin is equipped before the closing shop refreshes the menu under it.
    EXPECT_EQ(sprite("UIController/UI_Main/obj_btn_shop/img_icon"), "main_shop_dino");
    Seconds(2.5);
    click("UIController/UI_Main/btn_start");
    Seconds(2);
    dump = game->Dump();
    EXPECT_EQ(dump["status"], "Ingame");
    EXPECT_EQ(dump["skin"], "Dino");
    EXPECT_EQ(dump["music"], "INGAME_2_BGM");  // the dino's run music
    auto* runner = gc().m_Player.get();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->GetSkinType(), Skin::Dino);
    ASSERT_NE(runner->playerAnim.get(), nullptr);
    EXPECT_EQ(runner->playerAnim->controller(),
              engine::AnimatorController::Load("animation/tamo/dino/tamo_dino"));
    // Without a touch the run ends at the first hole; the continue offer runs out.
    for (int i = 0; i < 30 && Status() != "Result"; ++i) Seconds(1);
    ASSERT_EQ(Status(), "Result");
    EXPECT_EQ(sprite("UIController/UI_Result/btn_shop"), "result_shop_dino");
}

}  // namespace
