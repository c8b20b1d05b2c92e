// The runner against the real game: jump heights, contact handling order, death, the shield and the
// continue. The game scene's stand-in runner is swapped for the built runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "runner/Player.h"
#include "runner/PlayerController.h"
#include "scenes/GameScene.h"
#include "scenes/stage/RunnerBuilder.h"
#include "scenes/stage/WorldBuilder.h"
#include "support/RunnerGame.h"
#include "world/BlockUnit.h"

namespace {

using pimoly::GameController;
using pimoly::IngameManager;
using pimoly::PlayerController;
using State = pimoly::EnumExpression::Player_State;
using Skin = pimoly::EnumExpression::PlayerSkinType;
using GameStatus = GameController::GameStatus;

// Measures the runner by stepping the real game and reading its local height, where the ground
// level is -2.14. Tests that need a walking runner call StartRun and then Peak, which sits out the
// jump a run opens with.
class Runner : public testsupport::RunnerGameTest {
  protected:
    float Y() { return runner().gameObject().localPosition().y; }

    // Frames until the runner walks again; the highest local y on the way.
    float Peak(int maxFrames = 240) {
        // Starting from the present height gives a right answer even if the runner only falls from
        // here.
        float top = Y();
        for (int i = 0; i < maxFrames; ++i) {
            // A frame passes before the state is read, and only one at a time, so the highest
            // frame is not skipped. 240 frames are four seconds, more than a jump takes.
            game->Run("frames 1");
            top = std::max(top, Y());
            if (runner().GetStatus() == State::WALK) return top;
        }
        // Marks the test as failed but still returns a height, so the caller goes on with its
        // other checks.
        ADD_FAILURE() << "the runner never landed";
        return top;
    }
};

TEST_F(Runner, JumpHeightsAtBothSpeeds) {
    struct Case {
        float timeScale;
    };
    for (const Case c : {Case{1.0f}, Case{2.0f}}) {
        SCOPED_TRACE(c.timeScale);
        SetUp();
        StartRun();
        game->world().time().SetTimeScale(c.timeScale);
        EXPECT_FLOAT_EQ(Peak(), -1.0f) << "the first jump of a run tops at -1";
        EXPECT_FLOAT_EQ(Y(), -2.14f);
        for (int jump = 0; jump < 2; ++jump) {
            // Set again for each jump, so that each is measured at the case's speed whatever the
            // one before left behind.
            game->world().time().SetTimeScale(c.timeScale);
            runner().gameObject().SendMessage("OnTouchEvent");
            EXPECT_FLOAT_EQ(Peak(), -0.1f) << "every later jump tops at -0.1";
            EXPECT_FLOAT_EQ(Y(), -2.14f);
        }
        // Mirn: 2.04 on the first jump, 1.02 more from where the second one starts.
        runner().SetMirnMode(true);
        runner().gameObject().SendMessage("OnTouchEvent");
        float top = Y();
        // Ends with the rise, not with the landing: the second jump has to start in the air.
        while (runner().GetStatus() == State::JUMPUP) {
            game->Run("frames 1");
            top = std::max(top, Y());
        }
        EXPECT_FLOAT_EQ(top, -0.1f);
        // Three frames of falling put the second start below the first top, so the rise has to be
        // measured from there and not from -0.1.
        game->Run("frames 3");
        const float secondStart = Y();
        runner().gameObject().SendMessage("OnTouchEvent");
        EXPECT_EQ(runner().jumpCount, 2);
        runner().gameObject().SendMessage("OnTouchEvent");  // a third touch does nothing
        EXPECT_EQ(runner().jumpCount, 2);
        const float peak = Peak();
        EXPECT_GE(peak - secondStart, 1.02f);
        // The rise ends on the first step past its goal, and that step is longer at double speed.
        // The measured rise may therefore reach up to 1.22 at normal speed and 1.42 at double
        // speed.
        EXPECT_LT(peak - secondStart, 1.02f + 0.2f * c.timeScale) << "the second rise stops near 1.02";
        runner().SetMirnMode(false);
    }
}

TEST_F(Runner, TouchesInTheAirDoNothingInTheNormalMovement) {
    StartRun();
    game->Run("frames 3");
    ASSERT_EQ(runner().GetStatus(), State::JUMPUP);
    runner().gameObject().SendMessage("OnTouchEvent");
    EXPECT_EQ(runner().jumpCount, 1);
    Peak();
    // The same touch works again on the ground, which shows that the earlier one was ignored for
    // being in the air and not lost.
    runner().gameObject().SendMessage("OnTouchEvent");
    EXPECT_EQ(runner().GetStatus(), State::JUMPUP);
}

// Each row: the runner's condition, a contact, and what it leads to.
TEST_F(Runner, ContactsAreHandledInOrder) {
    // The condition is brought about before the contact that is tested. Alive needs nothing more
    // than a walking runner, and MainMenu starts no run at all.
    enum class Setup { Alive, DeadByCollision, DeadByDrop, Power, Invincible, Shield, MainMenu };
    struct Case {
        const char* name;
        Setup setup;
        const char* tag;
        State after;
        int coinsGained;
        bool blockRecorded;
        bool shieldAfter;
    };
    // The rows differ by one condition at a time. A coin, for example, counts during a fall into a
    // hole but not after a collision, and a shield is spent on an obstacle but neither helps
    // against a hole nor is used up by it.
    const Case cases[] = {
        {"coin", Setup::Alive, "Item", State::WALK, 1, false, false},
        {"coin while dead by collision", Setup::DeadByCollision, "Item", State::DEADBYCOL, 0, false, false},
        {"coin while falling into a hole", Setup::DeadByDrop, "Item", State::DEADBYDROP, 1, false, false},
        {"obstacle", Setup::Alive, "Obstacle_bottom", State::DEADBYCOL, 0, false, false},
        {"hanging obstacle", Setup::Alive, "Obstacle_top", State::DEADBYCOL, 0, false, false},
        {"hole", Setup::Alive, "Hole", State::DEADBYDROP, 0, false, false},
        {"ground", Setup::Alive, "TileMap", State::WALK, 0, true, false},
        {"coin in the power mode", Setup::Power, "Item", State::WALK, 1, false, false},
        {"obstacle in the power mode", Setup::Power, "Obstacle_bottom", State::WALK, 0, false, false},
        {"hole in the power mode", Setup::Power, "Hole", State::WALK, 0, false, false},
        {"ground in the power mode", Setup::Power, "TileMap", State::WALK, 0, false, false},
        {"coin while invincible", Setup::Invincible, "Item", State::WALK, 1, false, false},
        {"obstacle while invincible", Setup::Invincible, "Obstacle_top", State::WALK, 0, false, false},
        {"hole while invincible", Setup::Invincible, "Hole", State::WALK, 0, false, false},
        {"ground while invincible", Setup::Invincible, "TileMap", State::WALK, 0, true, false},
        {"obstacle with a shield", Setup::Shield, "Obstacle_bottom", State::WALK, 0, false, false},
        {"hole with a shield", Setup::Shield, "Hole", State::DEADBYDROP, 0, false, true},
        {"obstacle on the main menu", Setup::MainMenu, "Obstacle_bottom", State::WALK, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new game, so a death or a spent shield cannot reach the next row.
        SetUp();
        if (c.setup != Setup::MainMenu) {
            StartRun();
            Peak();
        }
        switch (c.setup) {
            case Setup::DeadByCollision:
                Touch("Obstacle_bottom");
                break;
            case Setup::DeadByDrop:
                Touch("Hole");
                break;
            case Setup::Power:
                gc().SetSkin(Skin::Tiger);
                runner().SetPowerMode(true);
                break;
            case Setup::Invincible:
                runner().StartInvincibleMode(2.0f);
                break;
            case Setup::Shield:
                gc().SetMyCoin(50);
                gc().SetEquipShield(true);
                break;
            default:
                break;
        }
        // Taken after the setup, so the 50 coins handed out with the shield are not counted as
        // gained.
        const int coins = gc().GetMyCoin();
        // The runner has already walked over ground by now. Without clearing the block, the rows
        // that expect none to be recorded would find an old one.
        runner().currentBlockInfo = nullptr;
        Touch(c.tag, 7);
        EXPECT_EQ(runner().GetStatus(), c.after);
        EXPECT_EQ(gc().GetMyCoin() - coins, c.coinsGained);
        EXPECT_EQ(runner().currentBlockInfo.get() != nullptr, c.blockRecorded);
        EXPECT_EQ(gc().isEquipShield, c.shieldAfter);
        const bool died = c.after == State::DEADBYCOL || c.after == State::DEADBYDROP;
        // The block of death is checked only where this contact caused the death. In the rows that
        // start out dead, the setup's contact did.
        if (died && c.setup == Setup::Alive) {
            EXPECT_EQ(run().deadBlockID(), 7);
        }
    }
}

TEST_F(Runner, ASecondObstacleWhileDeadOnlyMovesTheBlockOfDeath) {
    StartRun();
    Peak();
    // Dump hands over the sounds since the last one, so this call throws away those of the start
    // and the jump.
    game->Dump();
    Touch("Obstacle_bottom", 3);
    EXPECT_EQ(game->Dump()["sounds"], (nlohmann::json{"HIT_GROUND"}));
    Touch("Obstacle_top", 4);
    // No second hit is heard, though the line below shows that the contact was not ignored
    // altogether.
    EXPECT_EQ(game->Dump()["sounds"], nlohmann::json::array());
    EXPECT_EQ(run().deadBlockID(), 4);
}

TEST_F(Runner, OneShieldTakesOneObstacle) {
    StartRun();
    Peak();
    gc().SetMyCoin(50);
    gc().SetEquipShield(true);
    Touch("Obstacle_bottom");
    EXPECT_EQ(runner().GetStatus(), State::WALK);
    // No frame passes between the two contacts, so losing the shield must give no moment of
    // protection of its own.
    Touch("Obstacle_top");
    EXPECT_EQ(runner().GetStatus(), State::DEADBYCOL) << "a block's second obstacle takes the life";
}

TEST_F(Runner, WithoutAContinueAHoleLeadsToTheResultHalfASecondLater) {
    StartRun();
    Peak();
    // With no continue left, the fall has to lead straight to the result.
    gc().retryCnt = 0;
    Touch("Hole");
    // The two waits close in on the half second from both sides: at 0.45 the result must not be
    // there yet, at 0.55 it must.
    game->Run("seconds 0.45");
    EXPECT_EQ(gc().GetStatus(), GameStatus::Ingame);
    EXPECT_LT(Y(), -2.5f) << "the runner falls through the hole";
    game->Run("seconds 0.1");
    EXPECT_EQ(gc().GetStatus(), GameStatus::Result);
}

// Follows one continue through its stages: frozen until the runner returns, then two seconds in
// which holes do nothing, then a runner that can die again.
TEST_F(Runner, TheContinueAfterAHole) {
    StartRun();
    Peak();
    Touch("Hole");
    EXPECT_TRUE(run().GetPause());
    game->Run("seconds 0.6");
    gc().OneMore();
    EXPECT_TRUE(run().GetPause()) << "the run stays frozen until the runner is back";
    engine::GameObject* effect = game->world().Find("resurrectionEffect");
    ASSERT_NE(effect, nullptr);
    const engine::Vector3 at = effect->localPosition();
    EXPECT_FLOAT_EQ(at.x, -1.96f);
    EXPECT_FLOAT_EQ(at.y, -1.23f);
    EXPECT_FLOAT_EQ(at.z, -7.0f);
    // The return takes about a second; the little extra keeps the check off the exact frame.
    game->Run("seconds 1.05");
    EXPECT_EQ(runner().GetStatus(), State::WALK);
    EXPECT_FALSE(run().GetPause());
    EXPECT_EQ(run().GetStatus(), pimoly::EnumExpression::IngameStateType::Ingame_normal);
    // The height is read one frame after the return, when the movement has placed the runner.
    game->Run("frames 1");
    EXPECT_FLOAT_EQ(Y(), -2.14f) << "back on the ground level";
    EXPECT_TRUE(runner().isInvincibleMode);
    Touch("Hole");
    EXPECT_EQ(runner().GetStatus(), State::WALK) << "holes are ignored for two seconds";
    // Outlasts the invincibility, which began with the return a moment ago.
    game->Run("seconds 2.0");
    EXPECT_FALSE(runner().isInvincibleMode);
    auto* renderer = runner().obj_player->gameObject().GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_FLOAT_EQ(renderer->color.a, 1.0f) << "the blinking ends opaque";
    // The same contact that did nothing above now kills, so the protection is really over and not
    // just its flag.
    Touch("Hole");
    EXPECT_EQ(runner().GetStatus(), State::DEADBYDROP);
}

TEST_F(Runner, TheFoxDashesOnARaisedGround) {
    gc().SetSkin(Skin::Fox);
    StartRun();
    Peak();
    runner().SetPowerMode(true);
    // The dash lifts the fox from -2.14 to -1.7, which is 0.44 above the ground it otherwise runs
    // on.
    game->Run("frames 2");
    EXPECT_FLOAT_EQ(Y(), -1.7f);
    runner().SetPowerMode(false);
    game->Run("seconds 0.15");
    EXPECT_FLOAT_EQ(Y(), -2.14f);
    // The end of a dash does not leave the runner open to the next obstacle at once.
    EXPECT_TRUE(runner().isInvincibleMode);
}

// Checks the world against the runner: the death must come from a real hazard, and no hazard
// before it may have been passed unharmed. Without touches, the opening jump is the only one.
TEST_F(Runner, ARunWithoutTouchesDiesAtTheFirstObstacleOrHole) {
    StartRun();
    // At most a few strips of ground pass before the first obstacle or hole.
    for (int i = 0;
         i < 60 * 30 && runner().GetStatus() != State::DEADBYCOL && runner().GetStatus() != State::DEADBYDROP;
         ++i) {
        game->Run("frames 1");
    }
    const State state = runner().GetStatus();
    ASSERT_TRUE(state == State::DEADBYCOL || state == State::DEADBYDROP);
    const int dead = run().deadBlockID();
    // Ids grow along the run: no block before the one of death carries an obstacle or a hole.
    bool found = false;
    // Inactive blocks are included, since a block that is switched off by now may still be the one
    // sought.
    for (auto* block : game->world().Find("background")->GetComponentsInChildren<pimoly::BlockUnit>(true)) {
        using Tile = pimoly::EnumExpression::MapTileType;
        const bool hole =
            block->GetBlockType() == Tile::tile_Hole_s || block->GetBlockType() == Tile::tile_Hole_l;
        bool obstacle = false;
        // A slot can be empty, and an obstacle that is switched off is no hazard.
        for (auto& o : block->obj_obstacles) obstacle = obstacle || (o && o->activeSelf());
        if (block->blockID == dead) found = found || hole || obstacle;
        // Ids of zero and below are left out. For a death at block 6, a hole at block 5 is
        // accepted as the first half of the same hole, but an obstacle or hole at block 4 is an
        // error.
        if (block->blockID > 0 && block->blockID < dead && (hole || obstacle)) {
            // A hole's second half carries the id after the first.
            EXPECT_TRUE(hole && block->blockID == dead - 1) << "passed a hazard at block " << block->blockID;
        }
    }
    EXPECT_TRUE(found) << "died at block " << dead;
}

// The jump's height above the ground, frame by frame from the touch to the landing, at this time scale.
std::vector<float> JumpProfile(PlayerController& runner, testsupport::HeadlessGame& game, float scale) {
    game.world().time().SetTimeScale(scale);
    std::vector<float> heights;
    runner.gameObject().SendMessage("OnTouchEvent");
    // The first entry is the height after one frame, not the one before the touch, and the last is
    // the frame of landing. The runner must be walking when this is called. The limit of 300 ends
    // the loop for one that never lands.
    do {
        game.Run("frames 1");
        heights.push_back(runner.gameObject().localPosition().y - runner.landY);
    } while (runner.GetStatus() != State::WALK && heights.size() < 300);
    return heights;
}

// The search below lets the hazards stand still and moves the runner past them, so each is one
// fixed rectangle. A side that has no real end gets a far number: -10 below a hole, 99 above a
// hanging obstacle.
struct Hazard {
    float left, right;  // ground x, block units from the preset's start
    float bottom, top;  // height above the ground top the runner's collider must not enter
};

// The hazards of one layout in one preset of 12 blocks, objects at blocks 3 and 9.
void AddLayout(std::vector<Hazard>& out, int layout, float presetStart) {
    namespace L = pimoly::world_layout;
    // The first three are used as indexes into kObstacleHeights, so their order must match that
    // table and the holes must stay behind them.
    enum Kind { Low, Middle, High, ShortHole, LongHole };
    // The row is the layout's number, and its two entries are what stands at the first and the
    // second position.
    static const Kind table[15][2] = {
        {Low, Low},    {Low, ShortHole}, {ShortHole, High},  {Middle, Low},    {Middle, Low},
        {Low, Middle}, {Middle, High},   {High, Low},        {Middle, Low},    {High, Middle},
        {High, High},  {LongHole, Low},  {Middle, LongHole}, {High, LongHole}, {LongHole, Middle}};
    const int positions[2] = {3, 9};
    for (int k = 0; k < 2; ++k) {
        const float centre = presetStart + positions[k] * L::kBlockSize;
        const Kind kind = table[layout][k];
        const float holeTop = -0.12f;  // a hole's collider sits lower than the ground
        if (kind == ShortHole || kind == LongHole) {
            // A long hole is two short ones side by side, each with its own collider.
            const int blocks = kind == ShortHole ? 1 : 2;
            for (int b = 0; b < blocks; ++b) {
                // The collider does not sit in the middle of its block: it reaches from 0.03
                // before the block's position to 0.49 behind it.
                const float c = centre + b * L::kBlockSize + 0.23f;
                out.push_back({c - 0.26f, c + 0.26f, -10.0f, holeTop});
            }
        } else {
            const float h = L::kObstacleHeights[kind];
            out.push_back({centre - L::kObstacleWidth / 2, centre + L::kObstacleWidth / 2, 0.0f, h});
            // The hanging obstacle can join a low or middle one.
            const float hang = L::kHangingBottomY - L::kGroundTopY;
            // The hanging part is always added, though it may be absent in the game, so a layout
            // has to be passable in its harder form. A high obstacle never gets one.
            if (kind != High)
                out.push_back({centre - L::kObstacleWidth / 2, centre + L::kObstacleWidth / 2, hang, 99.0f});
        }
    }
}

// Whether a runner whose feet are `feet` above the ground at ground position x touches a hazard.
bool Hits(const std::vector<Hazard>& hazards, float x, float feet) {
    constexpr float margin = 0.05f;  // contacts are found at the physics steps, not at every frame
    const float half = pimoly::kRunnerColliderWidth / 2 + margin;
    // The collider reaches a little below the feet. That is how a walking runner meets a hole,
    // whose top is under the ground.
    const float bottom = feet - pimoly::kRunnerColliderBelowFeet;
    const float top = bottom + pimoly::kRunnerColliderHeight;
    for (const Hazard& h : hazards) {
        // Rectangles that only touch at an edge do not count as a contact, neither here nor in the
        // height check.
        if (x + half <= h.left || x - half >= h.right) continue;
        if (bottom < h.top && top > h.bottom) return true;
    }
    return false;
}

// Searches for a way through instead of playing it: a real jump is measured once per speed, then
// tried from every frame at which the runner could stand. Each pair of layouts needs at least one
// chain of walking and jumping that touches nothing.
TEST_F(Runner, EveryLayoutCanBeClearedWithOneTouchPerHazardAtBothSpeeds) {
    StartRun();
    Peak();
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        const std::vector<float> jump = JumpProfile(runner(), *game, scale);
        ASSERT_FALSE(jump.empty());
        // At normal speed this is about 0.133 per frame, at double speed about 0.267.
        const float step = 8.0f * scale / 60.0f;  // ground passed per frame
        namespace L = pimoly::world_layout;
        const float preset = L::kBlockSize * L::kBlocksPerPreset;
        // Every pair of neighbouring layouts, then a third preset of plain ground to land on.
        for (int a = 1; a <= 14; ++a) {
            for (int b = 1; b <= 14; ++b) {
                std::vector<Hazard> hazards;
                AddLayout(hazards, a, 0.0f);
                AddLayout(hazards, b, preset);
                const int frames = static_cast<int>(3.0f * preset / step);
                // Frames at which the runner can stand: reachable by walking and jumping.
                std::vector<char> standing(frames + 1, 0);
                standing[0] = 1;
                bool done = false;
                // One pass is enough, because walking and jumping both lead only to later frames:
                // when a frame is looked at, everything that could reach it has been tried.
                for (int f = 0; f < frames && !done; ++f) {
                    if (!standing[f]) continue;
                    const float x0 = f * step;
                    // Standing beyond the second preset means that all hazards are behind the
                    // runner.
                    if (x0 > 2.0f * preset) {
                        done = true;
                        break;
                    }
                    // Walking on is possible if the next frame's place is free with the feet on
                    // the ground.
                    if (!Hits(hazards, x0 + step, 0.0f)) standing[f + 1] = 1;
                    bool clear = true;
                    // The first height belongs to the frame after the touch, hence k + 1. From
                    // frame 10, the third height is tested at the place of frame 13.
                    for (size_t k = 0; k < jump.size() && clear; ++k)
                        clear = !Hits(hazards, x0 + (k + 1) * step, jump[k]);
                    const size_t land = f + jump.size();
                    // A jump of 40 frames from frame 10 makes frame 50 a place to stand, and the
                    // next jump may start right there. Landings past the end of the list are
                    // dropped.
                    if (clear && land <= static_cast<size_t>(frames)) standing[land] = 1;
                }
                EXPECT_TRUE(done) << "layouts " << a << " then " << b << " cannot be cleared";
            }
        }
    }
}

}  // namespace
