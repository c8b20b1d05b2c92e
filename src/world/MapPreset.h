#pragma once

#include <array>
#include <vector>

#include "core/EnumExpression.h"
#include "platform/Object.h"

namespace pimoly {

class BlockUnit;

// One stretch of ground: a fixed row of blocks laid out anew at every wrap of its strip. Every hole and
// obstacle of a layout stands at one of the two object positions P0 and P1.
class MapPreset : public engine::Component {
  public:
    using MapInitMode = EnumExpression::MapInitMode;

    void Awake() override;

    void Initialize();
    void Initialize(MapInitMode mode, int32_t genValue);
    void Reset();
    void Generate(int32_t presetIndex, int32_t mapType, bool isMirn);
    void GenerateBonusMap();
    void ReGenerate(const BlockUnit& info, bool isMirn);
    void MapRefresh();
    void ChangeBlockObstacleAnimator(int32_t stageNum);
    void OnOffGoldItem(bool isOn);
    void ChageToGoldItem();

    std::array<int32_t, 2> objectPosIndex{3, 9};
    float blockSize = 1.04f;
    int32_t index = 0;
    int32_t generateValue = 0;
    int32_t tileCount = 0;
    engine::Vector2 firstTilePos{-5.8f, -4.11f};
    std::vector<engine::Ref<engine::GameObject>> myTiles;
    std::vector<engine::Ref<BlockUnit>> mBlockInfo;

  private:
    bool IsObjectPosition(int32_t position) const;
};

}  // namespace pimoly
