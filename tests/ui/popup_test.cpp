// The screen machinery: sliding popups, the popup registry, the fade and the in-game widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/HeadlessGame.h"
#include "game/GameController.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "screens/AnimationEventCallback.h"
#include "screens/PopupController.h"
#include "ui/PopupCurve.h"
#include "ui/UIController.h"

namespace pimoly {
namespace {

using engine::GameObject;
using engine::Vector2;
using GameStatus = GameControllerEnums::GameStatus;

// The tests count time in these steps: 18 frames make a 0.3 s popup slide and 6 make a 0.1 s fade.
constexpr float kFrame = 1.0f / 60.0f;

// Remembers the refresh operations that reach its object by name.
class MessageRecorder : public engine::Component {
  public:
    // The table is built once and shared by the recorders. Each method stores the same name it is
    // registered under, so the list shows which messages arrived and in what order.
    const engine::MessageTable& Messages() const override {
        static const engine::MessageTable table = engine::MessageTable::For<MessageRecorder>({
            {"SetCoinInfo", &MessageRecorder::CoinInfo},
            {"SetShopButton", &MessageRecorder::ShopButton},
            {"SetShieldButton", &MessageRecorder::ShieldButton},
            {"OnRewardCoinEffect", &MessageRecorder::RewardCoin},
        });
        return table;
    }
    void CoinInfo() { heard.push_back("SetCoinInfo"); }
    void ShopButton() { heard.push_back("SetShopButton"); }
    void ShieldButton() { heard.push_back("SetShieldButton"); }
    void RewardCoin() { heard.push_back("OnRewardCoinEffect"); }
    std::vector<std::string> heard;
};

// Tells a screen that was closed and opened again from one that simply stayed open, which
// activeSelf cannot show.
class EnableCounter : public engine::Component {
  public:
    void OnEnable() override { ++enables; }
    int enables = 0;
};

// A world paused as by the pause popup: scaled time stands still, real time runs.
class PausedWorld : public testing::Test {
  protected:
    // The scale is set before the derived fixtures build anything, so whatever moves in their
    // tests has to run on real time.
    PausedWorld() { world.time().SetTimeScale(0.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    engine::RectTransform* AddRect(const char* name, GameObject* parent, Vector2 size) {
        auto* rt = world.CreateGameObject(name, parent)->AddComponent<engine::RectTransform>();
        rt->sizeDelta = size;
        return rt;
    }
    engine::World world;
};

// ---- PopupCurve ----------------------------------------------------------------------------------------

class PopupCurveTest : public PausedWorld {
  protected:
    // Builds a canvas with a backdrop and, beside it, the sliding panel. The height measured for
    // the slide comes from the child img_bg (300), not from the panel's own 420.
    PopupCurveTest() {
        canvas = world.CreateGameObject("Canvas_Popup");
        canvas->AddComponent<engine::Canvas>();
        back = world.CreateGameObject("img_back", canvas);
        panelRect = AddRect("popup_pause", canvas, {600, 420});
        // A nonzero x lets the opening test notice a slide that overwrites the horizontal
        // position.
        panelRect->anchoredPosition = {40, 0};
        panel = &panelRect->gameObject();
        sizeRect = AddRect("img_bg", panel, {560, 300});
        curve = panel->AddComponent<PopupCurve>();
        // Straight lines make every position on the way predictable.
        curve->m_cvUp = engine::AnimationCurve::Linear(0, 0, 1, 1);
        curve->m_cvDown = engine::AnimationCurve::Linear(0, 0, 1, 1);
        curve->obj_size = sizeRect;
        curve->obj_Back = back;
        panel->SetActive(false);
        Frames(1);  // a real frame time from now on
    }
    float y() const { return panelRect->anchoredPosition.y; }
    // Enabling the panel starts the slide. 25 frames are about 0.42 s, comfortably past its 0.3 s,
    // so closing starts from rest at y 0.
    void OpenAndSettle() {
        panel->SetActive(true);
        Frames(25);
    }

    GameObject* canvas;
    GameObject* back;
    GameObject* panel;
    engine::RectTransform* panelRect;
    engine::RectTransform* sizeRect;
    PopupCurve* curve;
};

TEST_F(PopupCurveTest, OpeningSlidesUpInRealTimeWhileTheGameIsPaused) {
    panel->SetActive(true);
    // The travel is the measured height plus 200, and the slide starts from that far down.
    EXPECT_FLOAT_EQ(curve->offsetY, 500.0f);
    // One frame is 1/18 of the 0.3 s slide, so y is already about -472.2 before any further step.
    // The frame run in the fixture's constructor supplies that first delta.
    EXPECT_NEAR(y(), -500.0f + 500.0f / 18.0f, 1e-3f);  // the enabling frame's real time already counts
    // Together with the enabling frame these make 9 of 18 frames, and the linear curve puts the
    // panel exactly halfway.
    Frames(8);                                          // 0.15 s of the 0.3 s slide
    EXPECT_NEAR(y(), -250.0f, 1e-2f);
    Frames(12);
    EXPECT_NEAR(y(), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(panelRect->anchoredPosition.x, 40.0f);
    // A finished slide must not leave a running sequence behind.
    EXPECT_EQ(world.sequences().RunningCount(), 0u);

    // Every enable measures again and replays the slide from below.
    panel->SetActive(false);
    // The new height of 400 gives a travel of 600; a measurement kept from the first opening would
    // still give 500.
    sizeRect->sizeDelta.y = 400;
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(curve->offsetY, 600.0f);
    EXPECT_NEAR(y(), -600.0f + 600.0f / 18.0f, 1e-3f);
}

// Runs the three closing calls through the same steps and compares what is hidden at the end. The
// panel, the backdrop and the extra object are shared by the cases, so their visibility is set up
// again at the start of each one.
TEST_F(PopupCurveTest, ClosingFormsHideWhatTheyPromise) {
    enum class Form { Plain, OffObject, Callback };
    struct Case {
        const char* what;
        Form form;
        bool panelShown, backShown, offShown;
    };
    const Case cases[] = {
        {"InActivePopup()", Form::Plain, false, false, true},
        {"InActivePopup(offObject)", Form::OffObject, false, false, false},
        // The caller's callback takes over hiding; the panel waits at its lowest point.
        {"InActivePopup(callback)", Form::Callback, true, true, true},
    };
    auto* off = world.CreateGameObject("grp_coin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        back->SetActive(true);
        off->SetActive(true);
        OpenAndSettle();
        int calls = 0;
        // Starts as a non-null object so that the later null check proves the callback really
        // received null.
        GameObject* handed = off;
        const auto close = [&] {
            switch (c.form) {
                case Form::Plain:
                    curve->InActivePopup();
                    break;
                case Form::OffObject:
                    curve->InActivePopup(off);
                    break;
                case Form::Callback:
                    curve->InActivePopup([&](GameObject* o) {
                        ++calls;
                        handed = o;
                    });
                    break;
            }
        };
        close();
        // The first call already counts one frame, so 8 more reach -250. If this second call
        // advanced the slide as well, y would be about -277.8.
        close();  // a second press while it leaves changes nothing
        Frames(8);
        // The panel has to stay visible while it travels; hiding comes only at the end of the
        // slide.
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_NEAR(y(), -250.0f, 1e-2f);
        Frames(12);
        EXPECT_EQ(panel->activeSelf(), c.panelShown);
        EXPECT_EQ(back->activeSelf(), c.backShown);
        EXPECT_EQ(off->activeSelf(), c.offShown);
        if (c.form == Form::Callback) {
            // Two presses but one callback: the ignored second press must not register its
            // callback either.
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(handed, nullptr);
            EXPECT_NEAR(y(), -500.0f, 1e-3f);
        }
        Frames(2);
        EXPECT_EQ(world.sequences().RunningCount(), 0u);
        // After the callback form the panel is still shown. Opening depends on the change from
        // inactive to active, so a case must end with the panel hidden.
        panel->SetActive(false);
    }
}

// ---- PopupController -----------------------------------------------------------------------------------

class PopupControllerTest : public PausedWorld {
  protected:
    // Puts the controller on the owner object, with the panels two levels below it under the
    // canvas. The batch lives until the constructor ends, so the camera, button and coin info are
    // assigned before it closes.
    PopupControllerTest() {
        engine::World::BuildBatch batch(world);
        auto* owner = world.CreateGameObject("GameController");
        canvas = world.CreateGameObject("Canvas_Popup", owner);
        auto* layer = world.CreateGameObject("pnl_popup", canvas);
        pause = world.CreateGameObject("popup_pause", layer);
        cont = world.CreateGameObject("popup_continue", layer);
        pause->SetActive(false);
        cont->SetActive(false);
        closeButton = world.CreateGameObject("btn_close");
        coinInfo = world.CreateGameObject("obj_coinInfo");
        camera = world.CreateGameObject("PopupCamera");
        // Starts inactive so that the open-count test sees the controller switch it on.
        camera->SetActive(false);
        popups = owner->AddComponent<PopupController>();
        popups->m_popupCam = camera->AddComponent<engine::Camera>();
        popups->btn_close = closeButton;
        popups->obj_coinInfo = coinInfo;
    }
    GameObject* canvas;
    GameObject* pause;
    GameObject* cont;
    GameObject* closeButton;
    GameObject* coinInfo;
    GameObject* camera;
    PopupController* popups;
};

// Panels are matched to types by name although the case differs: popup_Pause finds the object
// popup_pause. A type without an object keeps a null entry. The canvas is hidden before any frame
// has run, while the close button and coin info are checked after the first.
TEST_F(PopupControllerTest, FindsThePanelsByTypeNameAndStartsHidden) {
    using T = PopupController::popupType;
    EXPECT_EQ(popups->obj_popups[static_cast<size_t>(T::popup_Pause)].get(), pause);
    EXPECT_EQ(popups->obj_popups[static_cast<size_t>(T::popup_Continue)].get(), cont);
    EXPECT_EQ(popups->obj_popups[static_cast<size_t>(T::popup_Gamelist)].get(), nullptr);
    EXPECT_EQ(popups->m_canvas.get(), canvas);
    EXPECT_FALSE(canvas->activeSelf());
    Frames(1);
    EXPECT_FALSE(closeButton->activeSelf());
    EXPECT_FALSE(coinInfo->activeSelf());
    EXPECT_EQ(PopupController::instance(), popups);
}

// A close too many must not leave the count below 0, or the next open would count as none open.
TEST_F(PopupControllerTest, OpenCountNeverFallsBelowZero) {
    using T = PopupController::popupType;
    // The first frame hides the close button and coin info, so it must pass before the steps
    // expect them in a given state.
    Frames(1);
    struct Step {
        T type;
        bool open;
        int count;
        bool camera, coinInfo, closeButton, pauseShown, continueShown;
    };
    // The steps build on each other through the controller's count. The third closes with nothing
    // open and must stay at 0; at -1 the fourth would reach only 0 instead of 1. The last closes
    // one of two counted popups: the camera stays on for the remaining one, but the coin info and
    // close button go.
    const Step steps[] = {
        {T::popup_Pause, true, 1, true, true, false, true, false},
        {T::popup_Pause, false, 0, false, false, false, false, false},
        {T::popup_Pause, false, 0, false, false, false, false, false},
        {T::popup_Continue, true, 1, true, true, true, false, true},
        {T::popup_Share, true, 2, true, true, true, false, true},  // no panel of that type: only counted
        {T::popup_Continue, false, 1, true, false, false, false, false},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        popups->SetActivePopup(s.type, s.open);
        EXPECT_EQ(popups->currentActivePopCount, s.count);
        // The canvas stays active after the count returns to 0; only the camera follows the count.
        EXPECT_TRUE(canvas->activeSelf());
        EXPECT_EQ(camera->activeSelf(), s.camera);
        EXPECT_EQ(coinInfo->activeSelf(), s.coinInfo);
        EXPECT_EQ(closeButton->activeSelf(), s.closeButton);
        EXPECT_EQ(pause->activeSelf(), s.pauseShown);
        EXPECT_EQ(cont->activeSelf(), s.continueShown);
    }
}

// ---- UIController in a bare world ----------------------------------------------------------------------

class UIControllerTest : public PausedWorld {
  protected:
    // Wires a controller by hand with five empty screens, a fade overlay and two slide widgets.
    // Tests refer to screens by index: 1 is the main screen and 3 the result screen, in the same
    // order as obj_uis.
    UIControllerTest() {
        engine::World::BuildBatch batch(world);
        auto* root = world.CreateGameObject("UIController");
        ui = root->AddComponent<UIController>();
        for (const char* name : {"UI_Logo", "UI_Main", "UI_Ingame", "UI_Result", "UI_DailyBonus"}) {
            auto* screen = world.CreateGameObject(name, root);
            screen->SetActive(false);
            screens.push_back(screen);
        }
        ui->obj_uis = {screens[0], screens[1], screens[2], screens[3], screens[4]};

        overlay = world.CreateGameObject("obj_faceInOut", root);
        fade = overlay->AddComponent<engine::TimelineAnimation>();
        // Both clips last 0.1 s, or 6 frames, so the tests step 7 to be past the end. They move
        // alpha in opposite directions, and the controller picks them by name.
        fade->AddClips(*engine::ParseTimelineClips(R"({"animations":[
            {"name":"fade_in","duration":0.1,"tracks":[{"property":"alpha","keys":[[0,0],[0.1,1]]}]},
            {"name":"fade_out","duration":0.1,"tracks":[{"property":"alpha","keys":[[0,1],[0.1,0]]}]}]})"));
        overlay->SetActive(false);
        ui->obj_faceInOut = overlay;
        ui->obj_sp_FadeEffect = fade;

        // Their places are the homes the controller puts them on, so a start leaves them there.
        for (int i = 0; i < 2; ++i) {
            // (5, 5) is neither widget's home, so a test can tell a widget that was moved home
            // from one left alone.
            auto* rt = AddRect(i == 0 ? "obj_score" : "obj_gauge", root, {200, 80});
            rt->anchoredPosition = {5, 5};
            auto* motion = rt->gameObject().AddComponent<pimoly::SlideMotion>(
                pimoly::SlideMotion::kIngameWidget, ui->aniPosOrigin[static_cast<size_t>(i)], Vector2{},
                false, nullptr);
            rt->gameObject().SetActive(false);
            widgets.push_back(motion);
        }
        ui->obj_ingameScore = widgets[0];
        ui->obj_ingameGauge = widgets[1];
    }
    UIController* ui;
    std::vector<GameObject*> screens;
    GameObject* overlay;
    engine::TimelineAnimation* fade;
    std::vector<pimoly::SlideMotion*> widgets;
};

// Showing the widgets sets their start trigger in either case, but only forceMove puts them at
// their homes first, (0, 200) and (0, -54). Hiding ignores forceMove: the third case passes true
// and the positions stay.
TEST_F(UIControllerTest, IngameWidgetsComeOnStageFromHomeOnlyWhenForced) {
    struct Case {
        const char* what;
        bool active, forceMove;
        Vector2 score, gauge;
    };
    const Case cases[] = {
        {"shown where they are", true, false, {5, 5}, {5, 5}},
        {"moved home first", true, true, {0, 200}, {0, -54}},
        {"hidden", false, true, {5, 5}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto* w : widgets) {
            w->gameObject().SetActive(false);
            // A trigger left set by the previous case would make the hidden case fail, so it is
            // cleared along with position and visibility.
            w->ResetTrigger("start");
            w->gameObject().GetComponent<engine::RectTransform>()->anchoredPosition = {5, 5};
        }
        ui->SetActiveIngameUI(c.active, c.forceMove);
        const Vector2 expected[] = {c.score, c.gauge};
        for (int i = 0; i < 2; ++i) {
            const auto* rt = widgets[i]->gameObject().GetComponent<engine::RectTransform>();
            EXPECT_FLOAT_EQ(rt->anchoredPosition.x, expected[i].x);
            EXPECT_FLOAT_EQ(rt->anchoredPosition.y, expected[i].y);
            EXPECT_EQ(widgets[i]->gameObject().activeSelf(), c.active);
            EXPECT_EQ(widgets[i]->IsTriggerSet("start"), c.active);
        }
    }
}

// The shop status has no entry among the screens. Switching to it hides them all but leaves
// m_currentUI on the main screen, which is what lets a refresh bring that screen back.
TEST_F(UIControllerTest, AStatusWithoutAScreenKeepsTheCurrentOneForTheRefresh) {
    auto* counter = screens[1]->AddComponent<EnableCounter>();
    ui->SetActiveByStatus(GameStatus::Main);
    EXPECT_EQ(counter->enables, 1);
    ui->SetActiveByStatus(GameStatus::Shop);
    for (auto* screen : screens) EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(ui->m_currentUI.get(), screens[1]);
    ui->RefreshCurrentUI();
    EXPECT_TRUE(screens[1]->activeSelf());
    EXPECT_EQ(counter->enables, 2);
    // The screen is active before and after this call, so only the enable count, going from 2 to
    // 3, shows that it was reopened.
    ui->RefreshCurrentUI();  // an open screen is closed and opened again
    EXPECT_EQ(counter->enables, 3);
}

// The last argument connects the two fades: when the fade-in completes, the callback runs once and
// the fade-out starts without another call. Only the end of the fade-out hides the overlay.
TEST_F(UIControllerTest, ConnectedFadeCoversRunsTheSwitchAndClearsAtTimeScaleZero) {
    int calls = 0;
    ui->SetFadeInOut(
        UIController::FadeType::FadeIn, [&] { ++calls; }, true);
    EXPECT_TRUE(overlay->activeSelf());
    Frames(7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fade->currentAnimation(), "fade_out");
    EXPECT_TRUE(overlay->activeSelf());
    Frames(7);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(calls, 1);

    // The fade-out dropped every handler: a fade-in the overlay plays by itself calls nobody.
    overlay->SetActive(true);
    // Plays the clip directly on the timeline, bypassing the controller. A leftover handler would
    // raise the count to 2 and, being connected, start a fade-out again.
    fade->SetAnimation(0, "fade_in", false);
    Frames(7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fade->currentAnimation(), "fade_in");
    EXPECT_TRUE(overlay->activeSelf());
}

// Follows one overlay through a lone fade-in, an interrupted fade-out and a complete one. The
// handlers share the timeline's completion event, so each must check which animation ended before
// it acts.
TEST_F(UIControllerTest, UnconnectedFadeStaysCoveredAndEachHandlerHearsOnlyItsAnimation) {
    int calls = 0;
    const auto count = [&] { ++calls; };
    ui->SetFadeInOut(UIController::FadeType::FadeIn, count, false);
    Frames(7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fade->currentAnimation(), "fade_in");
    // Another half second passes to show that the cover holds at full alpha and that nothing
    // starts a fade-out later.
    Frames(30);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_FLOAT_EQ(fade->Value("alpha", 0.0f), 1.0f);

    // A fade-in that cuts a fade-out short: the fade-out handler hears the fade-in complete and must not
    // uncover the screen at the moment it is covered.
    ui->SetFadeInOut(UIController::FadeType::FadeOut, nullptr, true);
    // Two of the fade-out's six frames, so the next call lands while it is still playing.
    Frames(2);
    ui->SetFadeInOut(UIController::FadeType::FadeIn, count, false);
    Frames(7);
    // The count rises by one although the same callback was passed twice, so this completion was
    // reported only once.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(fade->currentAnimation(), "fade_in");

    // The fade-in handlers are still registered when a fade-out completes, and let it pass.
    ui->SetFadeInOut(UIController::FadeType::FadeOut, nullptr, true);
    Frames(7);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(overlay->activeSelf());
    // A completed fade-out also clears the track, unlike a lone fade-in, which stays current and
    // keeps the screen covered.
    EXPECT_EQ(fade->currentAnimation(), "");
}

// The keyframe events of UI animations reach the screen machinery by name.
TEST_F(UIControllerTest, AnimationEventsReachTheirTargets) {
    auto* shop = world.CreateGameObject("UI_Shop");
    ui->obj_shop = shop;
    auto* result = screens[3];
    auto* recorder = result->AddComponent<MessageRecorder>();
    // Makes the result screen the current one, so the coin reward event has a screen with a
    // recorder to arrive at.
    ui->SetActiveByStatus(GameStatus::Result);

    auto* animated = world.CreateGameObject("anim", shop);
    animated->AddComponent<AnimationEventCallback>();
    auto* timeline = animated->AddComponent<engine::TimelineAnimation>();
    // The events are spread over 0.1 s and seven frames pass them all. CloseShop comes last
    // because it hides the parent of the very object that plays the clip.
    engine::TimelineClip clip;
    clip.name = "events";
    clip.duration = 0.1f;
    clip.events = {{0.02f, "GetCoinReward"},
                   {0.04f, "SetAppearIngame"},
                   {0.06f, "SetShieldButtonPosition"},
                   {0.08f, "CloseShop"}};
    timeline->AddClip(clip);
    timeline->SetAnimation(0, "events", false);
    Frames(7);

    // The event GetCoinReward arrives at the screen under another name, OnRewardCoinEffect, and
    // exactly once; the other events send this recorder nothing.
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"OnRewardCoinEffect"});
    // The widgets started hidden at (5, 5). Being visible with x at 0 shows that the event brought
    // them on stage with the move home.
    for (auto* w : widgets) {
        const auto* rt = w->gameObject().GetComponent<engine::RectTransform>();
        EXPECT_TRUE(w->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 0.0f);
    }
    EXPECT_FLOAT_EQ(widgets[0]->gameObject().GetComponent<engine::RectTransform>()->anchoredPosition.y,
                    200.0f);
    EXPECT_FALSE(shop->activeSelf());
}

// ---- UIController in the real game ---------------------------------------------------------------------

// Closing the shop refreshes the coins and buttons of the screen it covered, by application status.
TEST(ShopLayer, ClosingRefreshesTheScreenUnderIt) {
    testsupport::HeadlessGame game;
    ASSERT_TRUE(game.ok()) << game.error();
    // Gives the game time to reach the main menu by itself; the status is asserted below before
    // the test relies on it.
    ASSERT_TRUE(game.Run("seconds 6"));
    auto* ui = UIController::instance();
    auto* gc = GameController::instance();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(gc, nullptr);
    ASSERT_EQ(gc->GetStatus(), GameStatus::Main);
    auto* shop = game.world().CreateGameObject("obj_shop_stand_in", &ui->gameObject());
    ui->obj_shop = shop;
    // Recorders sit on the real main and result screens, so a refresh sent to the wrong one is
    // caught as well.
    auto* mainHeard = ui->GetUI(GameStatus::Main)->AddComponent<MessageRecorder>();
    auto* resultHeard = ui->GetUI(GameStatus::Result)->AddComponent<MessageRecorder>();

    using List = std::vector<std::string>;
    struct Case {
        GameStatus status;
        List main, result;
    };
    // The main screen gets three refreshes, the result screen two without the shield button, and a
    // run none.
    const Case cases[] = {
        {GameStatus::Main, {"SetCoinInfo", "SetShopButton", "SetShieldButton"}, {}},
        {GameStatus::Result, {}, {"SetCoinInfo", "SetShopButton"}},
        {GameStatus::Ingame, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.status)));
        // Stands for the screen under the shop without running the status change itself.
        ui->SetActiveByStatus(c.status);
        // The refresh on closing is chosen by this status and not by the visible screen, so both
        // have to be set to match.
        gc->currentStatus = c.status;
        // Showing a screen may itself send refreshes, so the lists are emptied just before the
        // shop opens.
        mainHeard->heard.clear();
        resultHeard->heard.clear();
        ui->SetActiveShop(true);
        EXPECT_TRUE(shop->activeSelf());
        EXPECT_TRUE(mainHeard->heard.empty());  // opening refreshes nothing
        ui->SetActiveShop(false);
        EXPECT_FALSE(shop->activeSelf());
        EXPECT_EQ(mainHeard->heard, c.main);
        EXPECT_EQ(resultHeard->heard, c.result);
    }
    // With the reference cleared, the call must cope with null, and the former shop object must
    // stay hidden.
    ui->obj_shop = nullptr;
    ui->SetActiveShop(true);  // no shop in the scene: nothing to show
    EXPECT_FALSE(shop->activeSelf());
}

}  // namespace
}  // namespace pimoly
