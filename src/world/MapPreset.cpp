/*
 * Lays out one strip of ground blocks. Generate sets the blocks to plain ground and then puts an
 * obstacle or a hole at the two object positions, following the layout table or, in the Mirn mode,
 * using low obstacles only. GenerateBonusMap lays coins instead. ReGenerate changes a strip
 * already laid when the mode switches in mid-run, relying on the index and generateValue that
 * Generate has stored. The remaining methods mostly pass a change on to each block.
 */
#include "world/MapPreset.h"

#include <iterator>

#include "game/IngameManager.h"
#include "world/BlockUnit.h"
#include "world/ItemUnit.h"

namespace pimoly {

using MapTileType = EnumExpression::MapTileType;
using MapObstacleType = EnumExpression::MapObstacleType;
using IngameStateType = EnumExpression::IngameStateType;

namespace {

// The three heights put an obstacle on normal ground, while the two hole kinds change the tile
// itself.
struct LayoutSlot {
    enum Kind { None, Low, Middle, High, ShortHole, LongHole } kind;
};

// What stands at P0 and P1 for each layout number; 0 and anything unlisted is plain ground.
constexpr LayoutSlot::Kind kLayouts[15][2] = {
    {LayoutSlot::None, LayoutSlot::None},        // 0
    {LayoutSlot::Low, LayoutSlot::ShortHole},    // 1
    {LayoutSlot::ShortHole, LayoutSlot::High},   // 2
    {LayoutSlot::Middle, LayoutSlot::Low},       // 3
    {LayoutSlot::Middle, LayoutSlot::Low},       // 4
    {LayoutSlot::Low, LayoutSlot::Middle},       // 5
    {LayoutSlot::Middle, LayoutSlot::High},      // 6
    {LayoutSlot::High, LayoutSlot::Low},         // 7
    {LayoutSlot::Middle, LayoutSlot::Low},       // 8
    {LayoutSlot::High, LayoutSlot::Middle},      // 9
    {LayoutSlot::High, LayoutSlot::High},        // 10
    {LayoutSlot::LongHole, LayoutSlot::Low},     // 11
    {LayoutSlot::Middle, LayoutSlot::LongHole},  // 12
    {LayoutSlot::High, LayoutSlot::LongHole},    // 13
    {LayoutSlot::LongHole, LayoutSlot::Middle},  // 14
};

bool IsHole(MapTileType type) {
    return type == MapTileType::tile_Hole_s || type == MapTileType::tile_Hole_l;
}

}  // namespace

// Tiles are set out in a row from firstTilePos, so tile 3 sits three block sizes to the right.
// tileCount has to be set here before Generate uses it to number the blocks.
void MapPreset::Awake() {
    tileCount = static_cast<int32_t>(mBlockInfo.size());
    for (size_t i = 0; i < myTiles.size(); ++i) {
        if (auto* tile = myTiles[i].get())
            tile->SetLocalPosition(
                {firstTilePos.x + static_cast<float>(i) * blockSize, firstTilePos.y, 0.0f});
    }
}

bool MapPreset::IsObjectPosition(int32_t position) const {
    return position == objectPosIndex[0] || position == objectPosIndex[1];
}

void MapPreset::Initialize() {
    for (size_t i = 0; i < mBlockInfo.size(); ++i) {
        if (auto* block = mBlockInfo[i].get())
            block->Init(static_cast<int32_t>(i), 0, MapTileType::tile_Normal);
    }
}

void MapPreset::Initialize(MapInitMode mode, int32_t genValue) {
    Reset();
    // Needed for the bonus branch, since GenerateBonusMap doesn't store a value; Generate writes
    // it again itself.
    generateValue = genValue;
    if (mode == MapInitMode::mirnBonus) {
        GenerateBonusMap();
    } else {
        Generate(0, genValue, false);
    }
}

void MapPreset::Reset() {
    index = 0;
    for (auto& block : mBlockInfo) {
        if (auto* b = block.get()) b->ObjectInitialize();
    }
}

void MapPreset::Generate(int32_t presetIndex, int32_t mapType, bool isMirn) {
    index = presetIndex;
    auto* run = IngameManager::instance();
    const bool mirnRun = run && run->GetStatus() == IngameStateType::Ingame_mirn;
    // A layout number outside 0 to 14 leaves the whole strip plain and also keeps the table from
    // being read out of range.
    const bool known = mapType >= 0 && mapType < static_cast<int32_t>(std::size(kLayouts));
    for (size_t i = 0; i < mBlockInfo.size(); ++i) {
        BlockUnit* block = mBlockInfo[i].get();
        if (!block) continue;
        const auto position = static_cast<int32_t>(i);
        // The second number runs on across strips: with 10 tiles, position 4 of strip 3 gets 34.
        // Starting from normal ground means that only the object positions need more work.
        block->Init(position, presetIndex * tileCount + position, MapTileType::tile_Normal);
        if (!IsObjectPosition(position)) continue;
        // The run's own status decides this, not isMirn, which is merely handed to the obstacle.
        // Both positions get a low obstacle whatever the layout.
        if (mirnRun) {
            block->SetActiveObstacle(true, MapObstacleType::obs_low, isMirn);
            continue;
        }
        if (!known) continue;
        const int slot = position == objectPosIndex[0] ? 0 : 1;
        // Layout 11, for example, puts a long hole at the first object position and a low obstacle
        // at the second.
        switch (kLayouts[mapType][slot]) {
            case LayoutSlot::Low:
                block->SetActiveObstacle(true, MapObstacleType::obs_low, isMirn);
                break;
            case LayoutSlot::Middle:
                block->SetActiveObstacle(true, MapObstacleType::obs_middle, isMirn);
                break;
            case LayoutSlot::High:
                block->SetActiveObstacle(true, MapObstacleType::obs_high, isMirn);
                break;
            case LayoutSlot::ShortHole:
                block->Init(MapTileType::tile_Hole_s);
                break;
            case LayoutSlot::LongHole:
                block->Init(MapTileType::tile_Hole_l);
                break;
            case LayoutSlot::None:
                break;
        }
    }
    generateValue = mapType;
}

void MapPreset::GenerateBonusMap() {
    for (size_t i = 0; i < mBlockInfo.size(); ++i) {
        BlockUnit* block = mBlockInfo[i].get();
        if (!block) continue;
        block->Init(static_cast<int32_t>(i), 0, MapTileType::tile_Normal);
        // Blocks 1, 3, 5 and so on carry a coin pair. The object positions play no part here.
        if (i % 2 == 1) block->SetActiveItem(EnumExpression::ItemType::BonusGold);
    }
}

void MapPreset::ReGenerate(const BlockUnit& info, bool isMirn) {
    const MapPreset* runnerPreset = info.presetInfo.get();
    if (!runnerPreset) return;
    // Generate reads the run's status itself, so the run has to have left Ingame_mirn before this
    // call, or low obstacles are laid again.
    if (!isMirn) {
        // The strips ahead are laid out again with the runner's layout; the runner's own strip stays.
        if (index != runnerPreset->index) Generate(index, runnerPreset->generateValue, false);
        return;
    }
    const bool ahead = index != runnerPreset->index;
    const auto count = static_cast<int32_t>(mBlockInfo.size());
    for (int32_t j = 0; j < count; ++j) {
        // On the runner's own strip only positions past the runner change: with the runner on
        // block 4, position 4 and those before it stay. Strips with another index change at both
        // positions.
        if (!IsObjectPosition(j) || !(ahead || j > info.index)) continue;
        BlockUnit* block = mBlockInfo[static_cast<size_t>(j)].get();
        if (!block) continue;
        if (IsHole(block->GetBlockType())) {
            // Filling the hole removes its edges as well.
            for (int32_t k = j - 1; k <= j + 2; ++k) {
                if (k < 0 || k >= count) continue;
                if (auto* b = mBlockInfo[static_cast<size_t>(k)].get()) b->Init(MapTileType::tile_Normal);
            }
        }
        block->Init(MapTileType::tile_Normal);
        block->SetActiveObstacle(true, MapObstacleType::obs_low, true);
    }
}

void MapPreset::MapRefresh() {
    for (auto& block : mBlockInfo) {
        BlockUnit* b = block.get();
        if (!b) continue;
        // Switching off and on sends the block through its enabling again before its sprite is
        // refreshed.
        b->SetEnabled(false);
        b->SetEnabled(true);
        b->RefreshSprite();
    }
}

void MapPreset::ChangeBlockObstacleAnimator(int32_t stageNum) {
    // Loaded once for the whole strip: a missing controller is not cached, and each miss is reported.
    const auto controller = BlockUnit::LoadObstacleAnimator(stageNum);
    // Without a controller the blocks keep the animator they have.
    if (!controller) return;
    for (auto& block : mBlockInfo) {
        if (auto* b = block.get()) b->ChangeObstacleAnimator(controller);
    }
}

void MapPreset::OnOffGoldItem(bool isOn) {
    for (auto& block : mBlockInfo) {
        if (auto* b = block.get()) b->OnOffGoldItem(isOn);
    }
}

void MapPreset::ChageToGoldItem() {
    for (auto& block : mBlockInfo) {
        if (auto* b = block.get()) b->ChangeToGoldItem();
    }
}

}  // namespace pimoly
