#pragma once

#include <array>
#include <memory>

#include "core/EnumExpression.h"
#include "platform/Object.h"
#include "world/ItemComponent.h"

namespace engine {
class ParticleSystem;
class SpriteAtlas;
}  // namespace engine

namespace pimoly {

// The item slot above a ground block: it shows one coin (ordinary, power or Mirn) or a bonus pair, and
// owns the effect coin that flies to the counter and the pick-up effect.
class ItemUnit : public engine::Component {
  public:
    using ItemType = EnumExpression::ItemType;

    static constexpr int kLow = 0;
    static constexpr int kHigh = 1;
    static constexpr int kEffect = 2;

    void Initialize(ItemType type);
    void SetActive(bool isActive);
    void SetType(ItemType type) { m_Type = type; }
    ItemType GetItemType() const { return m_Type; }
    void PlayAnimation();
    void PlayEffect(engine::GameObject& coin);
    void ItemEffectGoldOff();
    ItemComponent& effectCoin() { return obj_coins[kEffect]; }

    ItemType m_Type = ItemType::Gold;
    std::array<ItemComponent, 3> obj_coins;
    std::shared_ptr<engine::SpriteAtlas> m_atlas;
    std::array<float, 2> itemPosY{2.936f, 3.0f};
    std::array<engine::Vector3, 2> goldPos{};
    engine::Ref<engine::GameObject> obj_effect;
    engine::Ref<engine::ParticleSystem> getcoinParticle;
    bool isInit = false;

  private:
    void Init();
};

}  // namespace pimoly
