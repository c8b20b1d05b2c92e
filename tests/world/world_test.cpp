// The world's rules: layouts and their colliders, the flag's block, the difficulty by loop count, the
// ring's wrap, the Mirn rewrites, the hanging obstacle's chance, and the coin slots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "resources/AtlasManager.h"
#include "scenes/stage/WorldBuilder.h"
#include "support/HeadlessGame.h"
#include "world/BlockUnit.h"
#include "world/CloudScroll.h"
#include "world/ImageAnimation.h"
#include "world/ItemUnit.h"
#include "world/MainSceneEffect.h"
#include "world/MapController.h"
#include "world/MapPreset.h"
#include "world/MapScroll.h"

namespace {

using pimoly::BlockUnit;
using pimoly::GameController;
using pimoly::IngameManager;
using pimoly::ItemUnit;
using pimoly::MapController;
using pimoly::MapPreset;
using Tile = pimoly::EnumExpression::MapTileType;
using Obstacle = pimoly::EnumExpression::MapObstacleType;
using Item = pimoly::EnumExpression::ItemType;
using RunState = pimoly::EnumExpression::IngameStateType;
using Status = pimoly::GameControllerEnums::GameStatus;

// Fixture for the map tests, built anew for each of them by gtest, so a test gets its own headless
// game. SetUp replaces the scene's background with one from BuildWorld and leaves the controllers
// in an ordinary run at level 1. The tests then set the run's state through gc() and run(), lay
// strips with Generate, AddLoopCount or Regenerate, and read the result back through Shapes and
// Obstacles, which turn a strip and a block into short strings. Much of the state sits in
// singletons, so a test has to set status, level and bonus before the call that reads them.
class World : public ::testing::Test {
  protected:
    // A failed ASSERT in here ends SetUp and gtest then skips the test body, so the tests can use
    // map and its three presets without checking them again.
    void SetUp() override {
        ASSERT_TRUE(game.ok()) << game.error();
        ASSERT_TRUE(game.Run("frames 1"));
        // A fresh world in place of the scene's own, so every test starts from the same ground.
        engine::World& w = game.world();
        if (auto* old = w.Find("background")) w.Destroy(old);
        ASSERT_TRUE(game.Run("frames 1"));
        pimoly::BuildWorld(w, *w.CreateGameObject("background"));
        // Read after BuildWorld, because the controller wanted is the new background's and not the
        // one just destroyed.
        map = MapController::instance();
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->m_MapPresets.size(), 3u);
        // The states come before Initialize so that it starts from a run: outside one, a wrap lays
        // bonus maps instead of layouts.
        gc().currentStatus = Status::Ingame;
        run().m_status = RunState::Ingame_normal;
        run().difficultyLevel = 1;
        // The bonus grows when a hanging obstacle is refused, so it is set to zero to give the
        // first draw a known chance.
        run().spiderRateBonus = 0;
        map->Initialize(pimoly::EnumExpression::MapInitMode::ingame_normal);
    }

    GameController& gc() { return *GameController::instance(); }
    IngameManager& run() { return *IngameManager::instance(); }
    // Strips are numbered 0 to 2 by their fixed place in the controller's list. That is not their
    // order on screen, which changes with each wrap; index tells how far along the run a strip was
    // laid.
    MapPreset& preset(int p) { return *map->m_MapPresets[static_cast<size_t>(p)]; }
    BlockUnit& block(int p, int i) { return *preset(p).mBlockInfo[static_cast<size_t>(i)]; }

    // One letter per block: N ground, R near edge, L far edge, s short hole, l long hole.
    std::string Shapes(int p) {
        // Letters follow the block order, so "NNRsLNNNNNNN" is a near edge at block 2, a short
        // hole at 3 and a far edge at 4. A type without a letter gives '?', which fails any
        // comparison with an expected shape.
        std::string out;
        for (auto& b : preset(p).mBlockInfo) {
            switch (b->GetBlockType()) {
                case Tile::tile_Normal:
                    out += 'N';
                    break;
                case Tile::tile_Right:
                    out += 'R';
                    break;
                case Tile::tile_Left:
                    out += 'L';
                    break;
                case Tile::tile_Hole_s:
                    out += 's';
                    break;
                case Tile::tile_Hole_l:
                    out += 'l';
                    break;
                default:
                    out += '?';
                    break;
            }
        }
        return out;
    }
    // The standing obstacle shown on a block: '-', 'L', 'M' or 'H'; a shown hanging one adds '+'.
    std::string Obstacles(const BlockUnit& b) {
        // Standing obstacles overwrite each other in out while the hanging one, slot 3, is
        // appended: a middle one with a hanging one reads "M+", a hanging one alone "-+". It reads
        // each object's own flag, not whether its parents are active.
        std::string out = "-";
        const char names[] = {'L', 'M', 'H'};
        for (int t = 0; t < 3; ++t) {
            if (b.obj_obstacles[static_cast<size_t>(t)]->activeSelf()) out = std::string(1, names[t]);
        }
        if (b.obj_obstacles[3]->activeSelf()) out += '+';
        return out;
    }
    bool ItemShown(const BlockUnit& b) { return b.obj_item->activeSelf(); }
    // No hanging obstacles and no items: the layout alone.
    void Plain() {
        // With the level this far below zero the hanging obstacle's chance stays out of reach,
        // even though each refused draw adds to the bonus. Call it before Generate, since the
        // strip draws while it is being laid.
        run().difficultyLevel = -100;
        run().spiderRateBonus = 0;
        run().m_status = RunState::Ingame_none;
    }

    testsupport::HeadlessGame game{{}, "game"};
    // Not owned: it belongs to the background SetUp built and is valid as long as that object
    // lives.
    MapController* map = nullptr;
};

TEST_F(World, EveryLayoutShapesItsBlocksAndCollidersAroundTheTwoObjectPositions) {
    struct Case {
        int layout;
        const char* shapes;
        // The two object positions are blocks 3 and 9 of a strip. Where a hole covers one of them
        // the expected obstacle there is "-".
        const char* atP0;
        const char* atP1;
    };
    // Layouts 0, 15 and -1 all give bare flat ground, so numbers outside the laid-out ones do no
    // harm to a strip. A long hole takes four blocks with its edges: at the second position that
    // is 8 to 11, which just reaches the strip's last block.
    const Case cases[] = {
        {0, "NNNNNNNNNNNN", "-", "-"},  {1, "NNNNNNNNRsLN", "L", "-"},  {2, "NNRsLNNNNNNN", "-", "H"},
        {3, "NNNNNNNNNNNN", "M", "L"},  {4, "NNNNNNNNNNNN", "M", "L"},  {5, "NNNNNNNNNNNN", "L", "M"},
        {6, "NNNNNNNNNNNN", "M", "H"},  {7, "NNNNNNNNNNNN", "H", "L"},  {8, "NNNNNNNNNNNN", "M", "L"},
        {9, "NNNNNNNNNNNN", "H", "M"},  {10, "NNNNNNNNNNNN", "H", "H"}, {11, "NNRllLNNNNNN", "-", "L"},
        {12, "NNNNNNNNRllL", "M", "-"}, {13, "NNNNNNNNRllL", "H", "-"}, {14, "NNRllLNNNNNN", "-", "M"},
        {15, "NNNNNNNNNNNN", "-", "-"}, {-1, "NNNNNNNNNNNN", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout));
        Plain();
        preset(0).Generate(4, 9, false);  // a long hole first, so every layout has to undo one
        // The arguments are the loop count, the layout and whether the Mirn mode is on. Loop count
        // 7 gives the twelve blocks the ids 84 to 95.
        preset(0).Generate(7, c.layout, false);
        EXPECT_EQ(Shapes(0), c.shapes);
        EXPECT_EQ(Obstacles(block(0, 3)), c.atP0);
        EXPECT_EQ(Obstacles(block(0, 9)), c.atP1);
        EXPECT_EQ(preset(0).index, 7);
        EXPECT_EQ(preset(0).generateValue, c.layout);
        for (int i = 0; i < 12; ++i) {
            const BlockUnit& b = block(0, i);
            EXPECT_EQ(b.blockID, 7 * 12 + i);
            // Blocks are reused from layout to layout, so a block that was a hole must get back
            // its tag, box, height and depth when it becomes ground; the checks below cover each
            // of these for both kinds.
            const bool hole = b.GetBlockType() == Tile::tile_Hole_s || b.GetBlockType() == Tile::tile_Hole_l;
            const engine::BoxCollider2D& box = *b.comp_Box;
            EXPECT_EQ(box.gameObject().tag(), hole ? "Hole" : "TileMap") << i;
            // A hole's box is half a block wide and moved right: 0.23 - 0.26 to 0.23 + 0.26 covers
            // -0.03 to 0.49 of a block that spans -0.52 to 0.52.
            EXPECT_FLOAT_EQ(box.offset.x, hole ? 0.23f : 0.0f) << i;
            EXPECT_FLOAT_EQ(box.size.x, hole ? 0.52f : 1.04f) << i;
            EXPECT_FLOAT_EQ(box.size.y, 1.28f) << i;
            EXPECT_FLOAT_EQ(b.gameObject().localPosition().y, hole ? -4.23f : -4.11f) << i;
            EXPECT_FLOAT_EQ(b.gameObject().localPosition().z, hole ? 1.0f : 0.0f) << i;
            // Neighbours stand exactly one box width apart, from -5.8 for block 0 to 5.64 for
            // block 11, so a strip is 12 * 1.04 = 12.48 long.
            EXPECT_FLOAT_EQ(b.gameObject().localPosition().x, -5.8f + 1.04f * static_cast<float>(i)) << i;
            if (i != 3 && i != 9) {
                EXPECT_EQ(Obstacles(b), "-") << i;
            }
        }
    }
}

TEST_F(World, ObstacleCollidersSitTwoParentsBelowTheirBlockWithTheirTags) {
    const BlockUnit& b = block(0, 3);
    const char* tags[] = {"Obstacle_bottom", "Obstacle_bottom", "Obstacle_bottom", "Obstacle_top"};
    for (size_t t = 0; t < 4; ++t) {
        auto* collider = b.obj_obstacles[t]->GetComponentInChildren<engine::BoxCollider2D>(true);
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->tag(), tags[t]);
        // Code that climbs from a touched collider to its block with two parent steps depends on
        // this depth; another object in between would make it land on the wrong one.
        EXPECT_EQ(collider->gameObject().parent()->parent(), &b.gameObject());
    }
}

TEST_F(World, TheBestBlockCarriesTheFlagAndNoObstacleOrItem) {
    // Ids are loop count times 12 plus the block's place, so this is id 63, block 3 of the strip
    // laid for loop count 5.
    const int best = 5 * 12 + 3;
    // Set before Generate, as the flag is planted while the strip is being laid.
    gc().SetBestblockIndex(best);
    preset(1).Generate(5, 3, false);  // middle obstacle at P0, low at P1
    EXPECT_EQ(Obstacles(block(1, 3)), "-");
    EXPECT_FALSE(ItemShown(block(1, 3)));
    // Compared with "-" and not with "L", because at level 1 a hanging obstacle may join the low
    // one and make it "L+".
    EXPECT_NE(Obstacles(block(1, 9)), "-");
    engine::GameObject* flag = map->obj_bestFlag.get();
    ASSERT_TRUE(flag->activeSelf());
    EXPECT_EQ(flag->parent(), &block(1, 3).gameObject());
    EXPECT_FLOAT_EQ(flag->localPosition().y, 2.23f);
    for (auto& coin : map->obj_coins) EXPECT_TRUE(coin->activeSelf());

    // Laid out again for another loop count, the block gives the flag back.
    preset(1).Generate(6, 3, false);
    // Loop count 6 gives the strip ids 72 to 83, so 63 is no longer on it. The flag goes back
    // under the controller's own object, not just hidden on the block.
    EXPECT_FALSE(flag->activeSelf());
    EXPECT_EQ(flag->parent(), &map->gameObject());
    EXPECT_NE(Obstacles(block(1, 3)), "-");

    // Id 0 never shows the flag, even when the best block index is 0.
    gc().SetBestblockIndex(0);
    // Blocks of a bonus map all carry id 0, so a best of 0 must not count as a match or the flag
    // would turn up there.
    map->Initialize();
    EXPECT_FALSE(flag->activeSelf());
}

TEST_F(World, TheLoopCountChoosesTheDifficultyAndTheLayoutRange) {
    struct Case {
        int loops, level, first, last;
    };
    // The values sit on both sides of each border: 2 and 3, 7 and 8, 10 and 11, 17 and 18. Zero
    // and negative counts fall through to the hardest level. Ranges of neighbouring levels
    // overlap, so a layout alone does not tell the level.
    const Case cases[] = {{1, 1, 1, 2},   {2, 1, 1, 2},    {3, 2, 2, 7},   {7, 2, 2, 7},
                          {8, 3, 5, 9},   {10, 3, 5, 9},   {11, 4, 7, 10}, {17, 4, 7, 10},
                          {18, 5, 9, 14}, {250, 5, 9, 14}, {0, 5, 9, 14},  {-4, 5, 9, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE("loop count " + std::to_string(c.loops));
        const auto d = MapController::DifficultyFor(c.loops);
        EXPECT_EQ(d.level, c.level);
        EXPECT_EQ(d.firstLayout, c.first);
        EXPECT_EQ(d.lastLayout, c.last);
    }
    // Through the wraps of a run: the first wrap has loop count 1; every drawn layout lies in its range
    // and both ends of each range come up.
    std::vector<std::vector<bool>> seen(6, std::vector<bool>(15, false));
    // Each round has just three wraps at level 5 (18, 19 and 20), so 40 rounds give 120 draws from
    // its six layouts. With even odds, missing a given one has a chance of (5/6)^120, far below
    // one in a million.
    for (int round = 0; round < 40; ++round) {
        map->Initialize();
        for (int wrap = 1; wrap <= 20; ++wrap) {
            // The strips take turns as they do in the ring. AddLoopCount raises the count first
            // and then lays the given strip for the new value, so Initialize must have put the
            // count back to 0.
            map->AddLoopCount(preset(wrap % 3));
            const auto d = MapController::DifficultyFor(wrap);
            ASSERT_EQ(map->GetLoopCount(), wrap);
            ASSERT_EQ(run().difficultyLevel, d.level);
            ASSERT_GE(map->randomValue, d.firstLayout);
            ASSERT_LE(map->randomValue, d.lastLayout);
            ASSERT_EQ(preset(wrap % 3).index, wrap);
            seen[static_cast<size_t>(d.level)][static_cast<size_t>(map->randomValue)] = true;
        }
    }
    for (const Case& c : cases) {
        EXPECT_TRUE(seen[static_cast<size_t>(c.level)][static_cast<size_t>(c.first)]) << c.level;
        EXPECT_TRUE(seen[static_cast<size_t>(c.level)][static_cast<size_t>(c.last)]) << c.level;
    }
}

TEST_F(World, OutsideARunEveryWrapLaysABonusMap) {
    gc().currentStatus = Status::DailyBonus;
    // In a run the next wrap would be number 21, level 5, whose layouts all have holes or
    // obstacles; a flat empty strip therefore proves that the status decided.
    map->mapLoopCount = 20;
    map->AddLoopCount(preset(0));
    EXPECT_EQ(Shapes(0), "NNNNNNNNNNNN");
    for (int i = 0; i < 12; ++i) {
        const BlockUnit& b = block(0, i);
        EXPECT_EQ(Obstacles(b), "-");
        EXPECT_EQ(b.blockID, 0);
        // Coins lie on the odd blocks, six on a strip.
        EXPECT_EQ(ItemShown(b), i % 2 == 1) << i;
        if (i % 2 == 1) {
            EXPECT_EQ(b.itemInfo->GetItemType(), Item::BonusGold);
        }
    }
}

TEST_F(World, TheScoreBeyondTenThousandSpeedsUpAtEveryWrap) {
    // Exactly 10000 already counts: both wraps have to add a speed-up, the first one included.
    run().m_curScore = pimoly::SafeDouble(10000.0);
    const int before = run().speedUpCount;
    map->AddLoopCount(preset(0));
    map->AddLoopCount(preset(1));
    EXPECT_EQ(run().speedUpCount, before + 2);
}

TEST_F(World, AStripThatLeavesTheScreenJumpsThreeStripsAheadAndTheRingStaysClosed) {
    auto* scroll = preset(0).gameObject().GetComponent<pimoly::MapScroll>();
    ASSERT_TRUE(game.Run("frames 1"));  // the scrollers read their preset before their first frame
    // Set again after the frame, since UpdateScroll moves the strips just in a run or a bonus run.
    gc().currentStatus = Status::Ingame;
    run().m_status = RunState::Ingame_normal;
    // Three strips of 12.48 make 37.44; the 0.1 taken off lets strips overlap a little instead of
    // leaving a crack.
    EXPECT_FLOAT_EQ(scroll->reposition, 1.04f * 12.0f * 3.0f - 0.1f);
    EXPECT_FLOAT_EQ(scroll->tileLength, 12.0f);

    // One step of 8 units per second over 1/60 s from just right of the limit wraps it.
    auto* strip = &preset(0).gameObject();
    strip->SetLocalPosition({-13.45f, 0.0f, 0.0f});
    map->mapLoopCount = 0;
    scroll->UpdateScroll();
    const float step = 8.0f * game.world().time().deltaTime();
    // The step is 8 / 60 = 0.133, so the strip reaches -13.583, passes the limit of -13.5 and
    // lands at 23.757. The overshoot is kept, as snapping to a fixed place would shift the strip
    // against the others.
    EXPECT_NEAR(strip->localPosition().x, -13.45f - step + scroll->reposition, 1e-4f);
    EXPECT_EQ(map->GetLoopCount(), 1);
    EXPECT_EQ(preset(0).index, 1);

    // After a long run the strips still follow one another with no gap.
    map->Initialize();
    // 2400 steps of 0.133 are 320 units. One strip wraps for about each 12.45 units travelled,
    // which gives some 25 wraps, enough to pass the 20 asked for below.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        for (auto& s : map->m_MapScrolls) s->UpdateScroll();
    }
    EXPECT_GT(map->GetLoopCount(), 20);
    std::vector<float> xs;
    for (int p = 0; p < 3; ++p) xs.push_back(preset(p).gameObject().localPosition().x);
    // Sorted first, because which strip is leftmost depends on how many wraps have happened.
    std::sort(xs.begin(), xs.end());
    // Wrapping adds the same 37.34 each time, so the shortfall of 0.1 does not pile up: of three
    // spacings that add up to 37.34, two stay 12.48 and one is 12.38.
    EXPECT_LE(xs[1] - xs[0], 12.48f + 1e-3f);
    EXPECT_LE(xs[2] - xs[1], 12.48f + 1e-3f);
    EXPECT_GT(xs[0], -13.5f);
    // Outside a run and a bonus run the strips stand still.
    gc().currentStatus = Status::Result;
    const float x = strip->localPosition().x;
    scroll->UpdateScroll();
    EXPECT_EQ(strip->localPosition().x, x);
}

TEST_F(World, StartingTheMirnModeTurnsTheObstaclesAheadIntoLowOnesAndFillsTheHoles) {
    Plain();
    // The loop counts 10, 11 and 9 decide what is ahead of the runner and what is behind, not the
    // strips' places in the list or on screen.
    preset(0).Generate(10, 12, false);  // runner's strip: middle at 3, long hole at 9
    preset(1).Generate(11, 11, false);  // ahead: long hole at 3, low at 9
    preset(2).Generate(9, 2, false);    // behind: short hole at 3, high at 9
    run().m_status = RunState::Ingame_mirn;
    // The block passed in is the one the runner stands on. On its strip the blocks after it are
    // rewritten, a strip with a higher loop count is rewritten whole, and a lower one is left
    // alone.
    map->Regenerate(&block(0, 5), true);

    EXPECT_EQ(Shapes(0), "NNNNNNNNNNNN");
    EXPECT_EQ(Obstacles(block(0, 3)), "M");  // behind the runner: left alone
    EXPECT_EQ(Obstacles(block(0, 9)), "L");
    EXPECT_EQ(Shapes(1), "NNNNNNNNNNNN");
    // This block was part of the long hole. Filling it is not enough: the object position gets a
    // low obstacle as well.
    EXPECT_EQ(Obstacles(block(1, 3)), "L");
    EXPECT_EQ(Obstacles(block(1, 9)), "L");
    EXPECT_EQ(Shapes(2), "NNRsLNNNNNNN");  // a strip already passed is not touched
    EXPECT_EQ(Obstacles(block(2, 9)), "H");
    // Ids stay, and the new items are ordinary coins.
    EXPECT_EQ(block(1, 3).blockID, 11 * 12 + 3);
    EXPECT_EQ(block(0, 9).itemInfo->GetItemType(), Item::Gold);
    EXPECT_TRUE(ItemShown(block(1, 9)));

    // While the Mirn mode lasts, a wrap lays low obstacles and never a hole, whatever the layout.
    for (int layout : {1, 11, 13}) {
        // Each of these layouts has a hole at one object position, and 13 has a high obstacle at
        // the other, so both replacements are seen.
        preset(2).Generate(12, layout, true);
        EXPECT_EQ(Shapes(2), "NNNNNNNNNNNN");
        EXPECT_EQ(Obstacles(block(2, 3)), "L");
        EXPECT_EQ(Obstacles(block(2, 9)), "L");
    }
}

TEST_F(World, TheMirnModesLowObstaclesAreDrawnInTheCandyLookAndTheSkinsComeBackAfter) {
    // The atlas the low obstacle of a block shows its picture from, once the animators have run.
    auto lowLook = [&](const BlockUnit& b) -> std::string {
        // The animator puts its sprite on the renderer during a frame, so without one the previous
        // look would be read. The two fallback words match no atlas name, which makes a failed
        // lookup fail the comparison.
        if (!game.Run("frames 1")) return "no frame";
        const auto* renderer = b.obj_obstacles[0]->GetComponent<engine::SpriteRenderer>();
        return renderer && renderer->sprite ? renderer->sprite->atlas().folder() : "nothing";
    };
    auto isLook = [](const std::string& folder, const char* atlas) {
        return folder.find(atlas) != std::string::npos;
    };
    map->SetSkin(1);
    Plain();
    preset(1).Generate(11, 11, false);  // a low obstacle at 9
    ASSERT_EQ(Obstacles(block(1, 9)), "L");
    EXPECT_PRED2(isLook, lowLook(block(1, 9)), "atl_obstacle_dino");

    // Two separate switches: the run's status on the run controller and the look on the map. The
    // test sets both, as changing the status alone is not shown to repaint anything.
    run().m_status = RunState::Ingame_mirn;
    map->SetMirnMode(true);
    EXPECT_PRED2(isLook, lowLook(block(1, 9)), "atl_obstacle_mirn") << "one already standing changes look";
    // Layout 13 has a high obstacle at block 3; the Mirn flag turns it into the low one this test
    // looks at.
    preset(2).Generate(12, 13, true);
    ASSERT_EQ(Obstacles(block(2, 3)), "L");
    EXPECT_PRED2(isLook, lowLook(block(2, 3)), "atl_obstacle_mirn") << "one laid in the Mirn mode";
    // Only the look changes: the skin and the obstacles' own animations stay the skin's.
    EXPECT_EQ(map->currentSkinIndex, 1);
    EXPECT_PRED2(isLook, block(2, 3).obstacleInfos[1].comp_anim->controller()->atlas()->folder(),
                 "atl_obstacle_dino");

    run().m_status = RunState::Ingame_normal;
    map->SetMirnMode(false);
    // The strip is not laid again here, so the obstacle from the Mirn mode has to change its look
    // where it stands.
    EXPECT_PRED2(isLook, lowLook(block(2, 3)), "atl_obstacle_dino");
    preset(2).Generate(13, 11, false);
    ASSERT_EQ(Obstacles(block(2, 9)), "L");
    EXPECT_PRED2(isLook, lowLook(block(2, 9)), "atl_obstacle_dino");
}

TEST_F(World, EndingTheMirnModeLaysTheStripsAheadAgainWithTheRunnersLayout) {
    Plain();
    preset(0).Generate(10, 13, false);
    preset(1).Generate(11, 3, false);
    preset(2).Generate(9, 5, false);
    // The runner is on strip 0, whose layout 13 is copied to strip 1 because 11 is greater than
    // 10. Strip 2 with 9 is behind and keeps layout 5.
    map->Regenerate(&block(0, 2), false);
    EXPECT_EQ(Shapes(0), "NNNNNNNNRllL");
    EXPECT_EQ(Shapes(1), "NNNNNNNNRllL");  // ahead: layout 13 now, same loop count and ids
    // The loop count must survive the copying: the ids come from it, and a changed id would move
    // the best block's place.
    EXPECT_EQ(preset(1).index, 11);
    EXPECT_EQ(preset(1).generateValue, 13);
    EXPECT_EQ(block(1, 0).blockID, 11 * 12);
    EXPECT_EQ(Obstacles(block(1, 3)), "H");
    EXPECT_EQ(preset(2).generateValue, 5);  // behind: unchanged
    // Without a block to stand on nothing changes.
    map->Regenerate(nullptr, false);
    EXPECT_EQ(preset(2).generateValue, 5);
}

TEST_F(World, TheHangingObstacleJoinsLowAndMiddleOnesByTheRunControllersChance) {
    struct Case {
        Obstacle type;
        bool isMirn;
        int level, bonus;
        int expectHanging;  // 1 always, 0 never
        int bonusAfterRefusal;
    };
    // Level 5 with bonus 13 makes a hit certain, and a hit sets the bonus back to 0. A high
    // obstacle or the Mirn mode skips the draw, so 13 stays. At level -20 the draw is made and
    // refused, which raises the bonus from 0 to 1.
    const Case cases[] = {
        {Obstacle::obs_low, false, 5, 13, 1, 0},    {Obstacle::obs_middle, false, 5, 13, 1, 0},
        {Obstacle::obs_high, false, 5, 13, 0, 13},  {Obstacle::obs_low, true, 5, 13, 0, 13},
        {Obstacle::obs_middle, true, 5, 13, 0, 13}, {Obstacle::obs_low, false, -20, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + (c.isMirn ? " mirn" : ""));
        for (int k = 0; k < 50; ++k) {
            BlockUnit& b = block(0, 3);
            // Takes the block back to bare ground, otherwise a hanging obstacle from the previous
            // try would still be showing and be counted again.
            b.Init(3, 99, Tile::tile_Normal);
            run().difficultyLevel = c.level;
            run().spiderRateBonus = c.bonus;
            b.SetActiveObstacle(true, c.type, c.isMirn);
            ASSERT_TRUE(b.obj_obstacles[static_cast<size_t>(c.type)]->activeSelf());
            ASSERT_EQ(b.obj_obstacles[3]->activeSelf(), c.expectHanging == 1);
            // The type names the hanging obstacle as soon as one joins, although the standing one
            // is shown too; code that needs the standing one cannot rely on this field.
            ASSERT_EQ(b.myObstacleType, c.expectHanging == 1 ? Obstacle::obs_top : c.type);
            ASSERT_EQ(run().spiderRateBonus, c.bonusAfterRefusal);
        }
    }
    // At level 1 with no bonus the chance is 8 in 100.
    engine::Random::Shared().InitState(20261222u);
    int hanging = 0;
    const int tries = 5000;
    for (int k = 0; k < tries; ++k) {
        BlockUnit& b = block(0, 9);
        b.Init(9, 99, Tile::tile_Normal);
        run().difficultyLevel = 1;
        // Reset for each try: refusals would otherwise add up and push the measured rate above the
        // plain 8 in 100.
        run().spiderRateBonus = 0;
        b.SetActiveObstacle(true, Obstacle::obs_low, false);
        hanging += b.obj_obstacles[3]->activeSelf() ? 1 : 0;
    }
    // About 400 hits are expected and 340 to 460 accepted. The standard deviation of the rate is
    // near 0.0038, so the margin is a little over three of them.
    EXPECT_NEAR(static_cast<double>(hanging) / tries, 0.08, 0.012);
}

TEST_F(World, OrdinaryCoinsAlternateHighAndLowAndOtherCoinsSitLow) {
    // The record of earlier coins is emptied so that the first ordinary coin is known to be a high
    // one.
    map->coinPosInfo.clear();
    struct Step {
        Item type;
        int shown;  // 0 low, 1 high
        const char* state;
    };
    // The ordinary coins go high, low, high, low in steps 0, 2, 4 and 5. The power and Mirn coins
    // between them take the low slot without using up a turn.
    const Step steps[] = {{Item::Gold, 1, "coin"}, {Item::PowerCoin, 0, "power"},
                          {Item::Gold, 0, "coin"}, {Item::MirnCoin, 0, "mirn"},
                          {Item::Gold, 1, "coin"}, {Item::Gold, 0, "coin"}};
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i);
        BlockUnit& b = block(1, i++);
        b.SetActiveItem(s.type);
        ItemUnit& unit = *b.itemInfo;
        EXPECT_TRUE(unit.gameObject().activeSelf());
        EXPECT_FLOAT_EQ(unit.gameObject().localPosition().y, 2.936f);
        for (int c = 0; c < 3; ++c) {
            const auto& coin = unit.obj_coins[static_cast<size_t>(c)];
            EXPECT_EQ(coin.obj_item->activeSelf(), c == s.shown) << c;
            // The collider has to follow the picture: a box left on in a hidden slot could still
            // be touched and collected.
            EXPECT_EQ(coin.comp_box->enabled(), c == s.shown) << c;
        }
        // The trigger is still waiting here because no frame has run since the coin was set;
        // stepping the game first would let the animator take it.
        EXPECT_TRUE(unit.obj_coins[static_cast<size_t>(s.shown)].comp_anim->IsTriggerSet(s.state));
    }
    // Hidden and shown again, an ordinary coin takes a fresh step.
    ItemUnit& last = *block(1, 5).itemInfo;
    // This coin was the low one of step 5, so the next turn is high.
    last.SetActive(false);
    for (auto& coin : last.obj_coins) EXPECT_FALSE(coin.obj_item->activeSelf());
    last.SetActive(true);
    EXPECT_TRUE(last.obj_coins[ItemUnit::kHigh].obj_item->activeSelf());
}

TEST_F(World, ABonusPairSitsHigherAndASingleCoinAfterItIsBackInPlace) {
    BlockUnit& b = block(2, 1);
    b.SetActiveItem(Item::BonusGold);
    ItemUnit& unit = *b.itemInfo;
    EXPECT_FLOAT_EQ(unit.gameObject().localPosition().y, 3.0f);
    EXPECT_TRUE(unit.obj_coins[ItemUnit::kLow].obj_item->activeSelf());
    EXPECT_TRUE(unit.obj_coins[ItemUnit::kHigh].obj_item->activeSelf());
    EXPECT_FALSE(unit.obj_coins[ItemUnit::kEffect].obj_item->activeSelf());
    // The pair moves the low slot itself and not just the unit around it. A single coin uses the
    // same slot, so the next call has to undo both offsets.
    EXPECT_FLOAT_EQ(unit.obj_coins[ItemUnit::kLow].obj_item->localPosition().y, -0.63f);
    b.SetActiveItem(Item::MirnCoin);
    EXPECT_FLOAT_EQ(unit.gameObject().localPosition().y, 2.936f);
    EXPECT_FLOAT_EQ(unit.obj_coins[ItemUnit::kLow].obj_item->localPosition().y, 0.0f);
}

TEST_F(World, CollectedCoinsFlyToTheirCounterAndThePowerCoinDoesNot) {
    struct Case {
        Item type;
        bool flies;
        float x, y;
    };
    const Case cases[] = {{Item::Gold, true, -5.38f, 2.77f},
                          {Item::MirnCoin, true, -5.02f, -2.7f},
                          {Item::PowerCoin, false, 0, 0}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        BlockUnit& b = block(1, 2 + i++);
        b.SetActiveItem(c.type);
        ItemUnit& unit = *b.itemInfo;
        engine::GameObject* touched = nullptr;
        // A single coin shows one slot, so the loop finds exactly the object a touch would report.
        for (auto& coin : unit.obj_coins) {
            if (coin.obj_item->activeSelf()) touched = coin.obj_item.get();
        }
        ASSERT_NE(touched, nullptr);
        map->RemoveItem(*touched);
        // The touched coin goes at once and the unit's effect coin makes the flight in its place,
        // so the slot is free while the flight is still on.
        EXPECT_FALSE(touched->activeSelf());
        engine::GameObject& effect = *unit.effectCoin().obj_item;
        EXPECT_EQ(effect.activeSelf(), c.flies);
        if (!c.flies) continue;
        // At 15 frames, a quarter of a second, the coin must still be on its way; at 45 in all it
        // must have landed.
        ASSERT_TRUE(game.Run("frames 15"));
        EXPECT_TRUE(effect.activeSelf());
        ASSERT_TRUE(game.Run("frames 30"));
        // Landed, and put away.
        EXPECT_FALSE(effect.activeSelf());
        EXPECT_FALSE(unit.effectCoin().comp_box->enabled());
    }
}

TEST_F(World, AFlagCoinFliesShrinksAndIsHidden) {
    // Id 135 is block 3 of loop count 11, so the Generate below plants the flag and makes its
    // coins active in the hierarchy.
    gc().SetBestblockIndex(11 * 12 + 3);
    preset(0).Generate(11, 0, false);
    engine::GameObject& coin = *map->obj_coins[1];
    ASSERT_TRUE(coin.activeInHierarchy());
    map->RemoveItem(coin);
    ASSERT_TRUE(game.Run("frames 15"));
    EXPECT_TRUE(coin.activeSelf());
    EXPECT_LT(coin.localScale().x, 1.0f);
    ASSERT_TRUE(game.Run("frames 16"));
    EXPECT_FALSE(coin.activeSelf());
    EXPECT_LT(coin.localScale().x, 0.55f);
    // Planting the flag again puts its coins back in place at full size.
    map->SetBestFlag(nullptr, false);
    EXPECT_FLOAT_EQ(coin.localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(coin.localPosition().y, -0.19f);
}

TEST_F(World, SkinsChooseTheThemeAndReleaseTheBackgroundsTheyLeave) {
    auto& atlases = *pimoly::AtlasManager::instance();
    map->SetSkin(1);
    EXPECT_EQ(map->currentSkinIndex, 1);
    EXPECT_EQ(map->CurrentThemeSet(), &map->mapThemeSprites[1]);
    EXPECT_TRUE(atlases.dic_mySpriteBG.count("back_01"));
    EXPECT_TRUE(atlases.dic_mySpriteBG.count("back_l_01"));
    EXPECT_TRUE(atlases.dic_mySpriteBG.count("back_l_01_1"));
    ASSERT_FALSE(map->mapThemeSprites[1].sprites.empty());
    ASSERT_TRUE(map->mapThemeSprites[1].sprites[0]);
    // Held weakly, since a shared pointer here would keep the atlas alive and the check for its
    // release could never pass.
    const std::weak_ptr<const engine::SpriteAtlas> dinoWorld =
        map->mapThemeSprites[1].sprites[0]->atlas().weak_from_this();
    map->SetMirnMode(true);  // the Mirn look keeps the skin's backgrounds and world
    // Theme set 4 is the Mirn one; skin 4 further down uses the same set, so it must not be
    // released with a skin.
    EXPECT_EQ(map->CurrentThemeSet(), &map->mapThemeSprites[4]);
    EXPECT_TRUE(atlases.dic_mySpriteBG.count("back_01"));
    EXPECT_FALSE(map->mapThemeSprites[1].sprites.empty());
    EXPECT_TRUE(map->obj_mirn_bg->activeSelf());
    map->SetMirnMode(false);
    EXPECT_FALSE(map->obj_mirn_bg->activeSelf());
    map->SetSkin(2);
    for (const char* name : {"back_01", "back_l_01", "back_l_01_1"})
        EXPECT_FALSE(atlases.dic_mySpriteBG.count(name));
    // The world of a skin no longer worn goes with its pixels; the Mirn mode's stays ready.
    EXPECT_TRUE(dinoWorld.expired());
    EXPECT_FALSE(map->mapThemeSprites[4].sprites.empty());
    EXPECT_TRUE(atlases.dic_mySpriteBG.count("back_02"));
    map->SetSkin(3);
    EXPECT_TRUE(map->obj_snow_bg->activeSelf());
    // A skin number without a theme falls back to skin 0, which also has to switch off the snow
    // that skin 3 turned on.
    map->SetSkin(7);
    EXPECT_EQ(map->currentSkinIndex, 0);
    EXPECT_FALSE(map->obj_snow_bg->activeSelf());
    map->SetSkin(4);
    EXPECT_EQ(map->CurrentThemeSet(), &map->mapThemeSprites[4]);
    // The blocks show the theme's sprites by shape.
    map->SetSkin(0);
    Plain();
    preset(0).Generate(3, 1, false);
    const auto& sprites = map->mapThemeSprites[0].sprites;
    // Layout 1 has its near edge at 8, a short hole at 9 and the far edge at 10. The sprites are
    // ordered ground, near edge, far edge, hole, so these blocks use 1, 3 and 2.
    EXPECT_EQ(block(0, 8).m_renderer->sprite, sprites[1]);
    EXPECT_EQ(block(0, 9).m_renderer->sprite, sprites[3]);
    EXPECT_EQ(block(0, 10).m_renderer->sprite, sprites[2]);
    EXPECT_EQ(block(0, 0).m_renderer->sprite, sprites[0]);
}

TEST_F(World, CloudLayersDriftAndComeBackAtTheRightEdgeExceptOnTheResultScreen) {
    struct Case {
        Status status;
        bool movable;
        float from;
        float to;  // after one step of 0.1
    };
    // The first case steps from -11.30 to -11.40, beyond the left limit, and comes out at 11.36.
    // The flag for the main menu is honoured there, while on the result and logo screens a layer
    // stands still even with it set.
    const Case cases[] = {{Status::Ingame, true, -11.30f, 11.36f}, {Status::Main, true, 2.0f, 1.9f},
                          {Status::Main, false, 2.0f, 2.0f},       {Status::Result, true, 2.0f, 2.0f},
                          {Status::Logo, true, 2.0f, 2.0f},        {Status::DailyBonus, true, 0.0f, -0.1f}};
    pimoly::CloudScroll& cloud = *map->m_MapObjScrolls[0];
    const float dt = game.world().time().smoothDeltaTime();
    ASSERT_GT(dt, 0.0f);
    // Speed times the frame's length is then exactly 0.1, so the expected places hold whatever the
    // frame length is; the check above keeps the division from dividing by zero.
    cloud.speed = 0.1f / dt;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        gc().currentStatus = c.status;
        cloud.movaleAtMain = c.movable;
        cloud.gameObject().SetLocalPosition({c.from, 2.1f, 5.0f});
        cloud.UpdateScroll();
        EXPECT_NEAR(cloud.gameObject().localPosition().x, c.to, 1e-4f);
        EXPECT_FLOAT_EQ(cloud.gameObject().localPosition().y, 2.1f);
    }
    // Behind the main menu the far layers stand still; a run sets every layer moving again.
    map->Initialize(pimoly::EnumExpression::MapInitMode::main);
    // The first two layers keep drifting behind the menu, the last two do not; the order is that
    // of the controller's list.
    const bool expected[] = {true, true, false, false};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(map->m_MapObjScrolls[k]->movaleAtMain, expected[k]) << k;
    map->Initialize(pimoly::EnumExpression::MapInitMode::ingame_normal);
    for (auto& layer : map->m_MapObjScrolls) EXPECT_TRUE(layer->movaleAtMain);
}

TEST_F(World, TheMenuSceneryStopsAtItsLeftLimit) {
    auto* effect =
        game.world().FindIncludingInactive("MainSceneEffect")->GetComponent<pimoly::MainSceneEffect>();
    ASSERT_NE(effect, nullptr);
    engine::GameObject* wood = effect->obj_wood.get();
    ASSERT_NE(wood, nullptr);
    wood->SetLocalPosition({-3.56f, 0.0f, 0.0f});
    effect->StartIngame();
    // Far more steps than the 11.44 units to the limit need, so the scenery is held at -15 for the
    // rest, and at exactly that value rather than one step beyond.
    for (int i = 0; i < 600; ++i) effect->UpdateScroll();
    EXPECT_FLOAT_EQ(wood->localPosition().x, -15.0f);
    effect->Initialize();
    EXPECT_FALSE(effect->isStartEffect);
    // Read after Initialize, which may move the scenery itself; the check is just that a step
    // without a started effect changes nothing.
    const float x = wood->localPosition().x;
    effect->UpdateScroll();
    EXPECT_EQ(wood->localPosition().x, x);
}

}  // namespace

namespace {

// A flip-book of four frames "f_1" to "f_4", read back by the frame shown after each block of 6 frames.
TEST(ImageAnimationTest, OneShotAndLoopingFlipBooksShowTheirFramesInTurn) {
    struct Case {
        bool loop, destroyOnEnd;
        const char* shown;  // '.' once the object is hidden (right after it showed the last frame)
    };
    // Without looping the last frame stays. With destroyOnEnd the object goes in the fourth block,
    // as soon as it reaches frame 4, and this wins over loop: the last case never starts a second
    // round.
    const Case cases[] = {{false, false, "1234444"},
                          {false, true, "123...."},
                          {true, false, "12341234"},
                          {true, true, "123...."}};
    // The process id keeps test programs running side by side from writing into or deleting each
    // other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("pimoly-flip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= 4; ++i) {
        // The stream is a temporary, so each file is closed at the end of this statement and
        // complete before the folder is loaded.
        std::ofstream(folder / ("f_" + std::to_string(i) + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)";
    }
    auto atlas = engine::SpriteAtlas::LoadFolder(folder.string());
    // Removed before the first picture is shown, so LoadFolder must already have taken in what the
    // sprites need.
    std::filesystem::remove_all(folder);
    ASSERT_NE(atlas, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop ? "loop" : "once") + (c.destroyOnEnd ? " destroy" : ""));
        engine::World world;
        auto* o = world.CreateGameObject("preview");
        auto* renderer = o->AddComponent<engine::SpriteRenderer>();
        auto* flip = o->AddComponent<pimoly::ImageAnimation>();
        flip->m_atlas = atlas;
        flip->frameMax = 4;
        flip->spriteName = "f_{0}";
        flip->loop = c.loop;
        flip->destroyOnEnd = c.destroyOnEnd;
        flip->image = renderer;
        std::string seen;
        for (size_t block = 0; block < std::string(c.shown).size(); ++block) {
            // Six frames at 60 per second are a tenth of a second, the time one picture stays up.
            for (int f = 0; f < 6; ++f) world.Step(1.0 / 60.0);
            // The object is hidden at the end and not freed, which is why it and its renderer can
            // still be asked afterwards.
            if (!o->activeSelf()) {
                seen += '.';
            } else {
                // Cuts off "f_" and leaves the digit, so a run reads like the expected string; "-"
                // would mean that no picture was set at all.
                seen += renderer->sprite ? renderer->sprite->name().substr(2) : "-";
            }
        }
        EXPECT_EQ(seen, c.shown);
        EXPECT_EQ(renderer->sprite->name(), "f_4");  // every case ends on, or hides after, the last frame
    }
}

}  // namespace
