#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/EnumExpression.h"
#include "platform/Object.h"

namespace engine {
class Animator;
class AnimatorController;
class BoxCollider2D;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

namespace pimoly {

class ItemUnit;
class MapPreset;
struct MapThemeSpriteSet;

// One obstacle of a block and the parts of it the block drives.
struct ObstacleComponents {
    explicit ObstacleComponents(engine::GameObject* object);

    engine::Ref<engine::GameObject> objBlock;
    engine::Ref<engine::Rigidbody2D> comp_rig;
    engine::Ref<engine::Animator> comp_anim;
};

// One ground block of a preset: its shape (ground, hole edge, hole), collider and tag, sprite from the
// map theme, obstacles and item slot, and the best-score flag when the best run ended here.
class BlockUnit : public engine::Component {
  public:
    using MapTileType = EnumExpression::MapTileType;
    using MapObstacleType = EnumExpression::MapObstacleType;
    using ItemType = EnumExpression::ItemType;

    static constexpr float kHoleY = -4.23f;

    void Start() override { ObjectInitialize(); }
    void OnEnable() override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override { visible = false; }

    void Init(int32_t index, int32_t id, MapTileType blockType);
    void Init(MapTileType blockType);
    void ObjectInitialize();
    void InitObstacles();
    void InitItems();
    void SetBlockType(MapTileType blockType);
    MapTileType GetBlockType() const { return m_blockType; }
    void SetBoxCollider(MapTileType type);
    void SetSpriteByType();
    void RefreshSprite();
    void SetActiveObstacle(bool isActive, MapObstacleType type, bool isMirn);
    void PlayAnimationObstacle();
    void RefreshPlayAnimation();
    void GenerateItem();
    void SetActiveItem(ItemType type);
    void OnOffGoldItem(bool isOn);
    void ChangeToGoldItem();
    void SetBestFlag();
    bool IsBestBlock() const;
    void ChangeObstacleAnimator(int32_t stageNum);
    void ChangeObstacleAnimator(const std::shared_ptr<const engine::AnimatorController>& controller);
    // The obstacle animations of a skin, "animation/map/obstacle_{skin}"; null for a value that is no skin.
    static std::shared_ptr<const engine::AnimatorController> LoadObstacleAnimator(int32_t stageNum);

    engine::Ref<MapPreset> presetInfo;
    MapTileType m_blockType = MapTileType::tile_Normal;
    int32_t index = 0;
    int32_t blockID = 0;
    engine::Ref<engine::SpriteRenderer> m_renderer;
    std::vector<engine::Ref<engine::GameObject>> obj_obstacles;
    std::vector<ObstacleComponents> obstacleInfos;
    engine::Ref<engine::GameObject> obj_item;
    engine::Ref<ItemUnit> itemInfo;
    engine::Ref<engine::GameObject> obj_bestFlag;
    float originPosY = -4.11f;
    bool visible = true;
    MapObstacleType myObstacleType = MapObstacleType::obs_low;
    engine::Ref<engine::BoxCollider2D> comp_Box;
    engine::Ref<engine::Rigidbody2D> comp_body;
    engine::Vector2 size{1.04f, 1.28f};
    // The skin's obstacle animations as last loaded; the low obstacle goes back to them when a theme that
    // drew it in its own look is left.
    std::shared_ptr<const engine::AnimatorController> skinObstacleAnimator;
    std::array<engine::Vector2, 2> box2DPos{engine::Vector2{0.23f, 0.0f}, engine::Vector2{0.0f, 0.0f}};

  private:
    BlockUnit* Neighbour(int offset) const;
    void SetObstacleLook(const MapThemeSpriteSet& theme);
    bool IsObjectPosition() const;
};

}  // namespace pimoly
