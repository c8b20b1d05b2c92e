/*
 * Sets up one ground block and lets it be used again for another position. Init stores the block's
 * identity, clears obstacles and item, then picks the shape, from which position, collider, tag,
 * sprite and best flag follow. The shape depends on the blocks to the left and may change the one
 * next to it, so blocks need to be set from left to right. SetActiveObstacle comes after Init,
 * because Init hides what it shows, and it ends by filling the item slot.
 */
#include "world/BlockUnit.h"

#include <string>

#include "game/GameController.h"
#include "game/GameData.h"
#include "game/IngameManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "world/ItemUnit.h"
#include "world/MapController.h"
#include "world/MapPreset.h"
#include "world/MapThemeSpriteSet.h"

namespace pimoly {

using MapTileType = EnumExpression::MapTileType;
using MapObstacleType = EnumExpression::MapObstacleType;
using IngameStateType = EnumExpression::IngameStateType;

namespace {

// Indexed by the obstacle type's value, like obstacleInfos, so both must keep the order of the
// enum.
constexpr const char* kObstacleTriggers[] = {"low", "middle", "high", "top"};

IngameStateType RunState() {
    auto* run = IngameManager::instance();
    return run ? run->GetStatus() : IngameStateType::Ingame_none;
}

bool IsHole(MapTileType type) {
    return type == MapTileType::tile_Hole_s || type == MapTileType::tile_Hole_l;
}

}  // namespace

// A null object leaves all three references empty; the block's methods check each before use.
ObstacleComponents::ObstacleComponents(engine::GameObject* object) : objBlock(object) {
    if (!object) return;
    comp_rig = object->GetComponent<engine::Rigidbody2D>();
    comp_anim = object->GetComponent<engine::Animator>();
}

void BlockUnit::OnEnable() {
    // Before the first initialization there is no renderer. Later, enabling the block again picks
    // up the theme that is current by then.
    if (m_renderer) SetSpriteByType();
}

void BlockUnit::OnBecameVisible() {
    visible = true;
    RefreshPlayAnimation();
}

void BlockUnit::Init(int32_t newIndex, int32_t id, MapTileType blockType) {
    // The identity must be stored before the shorter Init runs: the flag check, the neighbour
    // lookup and the object position test all read it.
    index = newIndex;
    blockID = id;
    Init(blockType);
}

void BlockUnit::Init(MapTileType blockType) {
    ObjectInitialize();
    InitObstacles();
    InitItems();
    SetBlockType(blockType);
}

void BlockUnit::ObjectInitialize() {
    if (!m_renderer) m_renderer = gameObject().GetComponent<engine::SpriteRenderer>();
    // A reused block may still hold the flag from its former blockID. It gives the flag back once
    // the new ID is not the best block.
    if (obj_bestFlag && !IsBestBlock()) {
        if (auto* map = MapController::instance()) map->SetBestFlag(nullptr, false);
        obj_bestFlag = nullptr;
    }
}

void BlockUnit::InitObstacles() {
    // The component lookups happen on the first call; later calls just hide the obstacles again.
    if (!obstacleInfos.empty()) {
        for (auto& obstacle : obstacleInfos) {
            if (auto* o = obstacle.objBlock.get()) o->SetActive(false);
        }
        return;
    }
    for (auto& object : obj_obstacles) {
        if (auto* o = object.get()) o->SetActive(false);
        // A null object still gets an entry, so that the position in the list keeps matching the
        // obstacle type.
        obstacleInfos.emplace_back(object.get());
    }
}

void BlockUnit::InitItems() {
    if (auto* item = obj_item.get()) item->SetActive(false);
}

// Gives null past either end of the preset, for example for offset -1 at index 0, so callers must
// check the result.
BlockUnit* BlockUnit::Neighbour(int offset) const {
    const MapPreset* preset = presetInfo.get();
    const int at = index + offset;
    if (!preset || at < 0 || at >= static_cast<int>(preset->mBlockInfo.size())) return nullptr;
    return preset->mBlockInfo[static_cast<size_t>(at)].get();
}

bool BlockUnit::IsObjectPosition() const {
    const MapPreset* preset = presetInfo.get();
    if (!preset) return false;
    for (int32_t p : preset->objectPosIndex) {
        if (p == index) return true;
    }
    return false;
}

// Gives the block its shape and lets plain ground adapt to a hole on its left. Example: a long
// hole set at index 5, an object position, turns block 4 into tile_Right. Plain ground at 6 then
// sees one hole half with no second behind it and becomes tile_Hole_l. Plain ground at 7 sees two
// halves, 6 and 5, and becomes tile_Left. After a short hole the very next block becomes
// tile_Left.
void BlockUnit::SetBlockType(MapTileType blockType) {
    m_blockType = blockType;
    engine::GameObject& self = gameObject();
    const engine::Vector3 at = self.localPosition();
    switch (blockType) {
        case MapTileType::tile_Normal: {
            self.SetLocalPosition({at.x, originPosY, 0.0f});
            // Plain ground may close a hole or be its second half: the left neighbours decide.
            BlockUnit* left = index >= 2 ? Neighbour(-1) : nullptr;
            // Blocks 0 and 1 stay plain ground, as they do not look left.
            if (!left) break;
            if (left->GetBlockType() == MapTileType::tile_Hole_s) {
                SetBlockType(MapTileType::tile_Left);
            } else if (index >= 3 && left->GetBlockType() == MapTileType::tile_Hole_l) {
                BlockUnit* second = Neighbour(-2);
                if (second && second->GetBlockType() == MapTileType::tile_Hole_l) {
                    SetBlockType(MapTileType::tile_Left);
                } else {
                    SetBlockType(MapTileType::tile_Hole_l);
                }
            }
            break;
        }
        case MapTileType::tile_Hole_l:
        case MapTileType::tile_Hole_s: {
            self.SetLocalPosition({at.x, kHoleY, at.z + 1.0f});
            // The second half of a long hole is never an object position and leaves its neighbour alone.
            if (blockType == MapTileType::tile_Hole_s || IsObjectPosition()) {
                // The neighbour was set earlier as ground, so it has to be turned into the hole's
                // edge afterwards.
                if (BlockUnit* left = Neighbour(-1)) left->SetBlockType(MapTileType::tile_Right);
            }
            break;
        }
        default:
            break;
    }
    // A nested call above may have changed the shape, so this uses m_blockType; the blockType
    // argument could still say tile_Normal and undo the hole's collider and tag.
    SetBoxCollider(m_blockType);
    SetSpriteByType();
    if (IsBestBlock()) SetBestFlag();
}

void BlockUnit::SetBoxCollider(MapTileType type) {
    if (auto* body = comp_body.get()) body->SetEnabled(false);
    engine::BoxCollider2D* box = comp_Box.get();
    if (!box) return;
    box->SetEnabled(true);
    // With the default values a hole's box is 0.52 wide and centred at 0.23, so it spans -0.03 to
    // 0.49 instead of the ground's -0.52 to 0.52.
    if (IsHole(type)) {
        box->offset = box2DPos[0];
        box->size = {size.x * 0.5f, size.y};
        box->gameObject().SetTag("Hole");
    } else {
        box->offset = box2DPos[1];
        box->size = size;
        box->gameObject().SetTag("TileMap");
    }
}

void BlockUnit::SetSpriteByType() {
    engine::SpriteRenderer* renderer = m_renderer.get();
    auto* map = MapController::instance();
    const MapThemeSpriteSet* theme = map ? map->CurrentThemeSet() : nullptr;
    // Without a renderer or a current theme the old sprite and obstacle look stay.
    if (!renderer || !theme) return;
    size_t k = 0;
    switch (m_blockType) {
        case MapTileType::tile_Right:
            k = 1;
            break;
        case MapTileType::tile_Left:
            k = 2;
            break;
        case MapTileType::tile_Hole_s:
        case MapTileType::tile_Hole_l:
            k = 3;
            break;
        default:
            k = 0;
            break;
    }
    // A theme with fewer sprites than k + 1 leaves the previous sprite in place.
    if (k < theme->sprites.size()) renderer->sprite = theme->sprites[k];
    SetObstacleLook(*theme);
}

void BlockUnit::SetObstacleLook(const MapThemeSpriteSet& theme) {
    if (obstacleInfos.empty()) return;
    engine::Animator* low = obstacleInfos.front().comp_anim.get();
    if (!low) return;
    // Remembers the skin's controller before a theme can replace it; otherwise there would be
    // nothing to go back to.
    if (!skinObstacleAnimator) skinObstacleAnimator = low->controller();
    const auto& look = theme.lowObstacle ? theme.lowObstacle : skinObstacleAnimator;
    // Leaving early when the look is unchanged keeps the running animation from being triggered
    // again.
    if (!look || low->controller() == look) return;
    low->SetController(look);
    if (myObstacleType == MapObstacleType::obs_low) PlayAnimationObstacle();
}

void BlockUnit::RefreshSprite() {
    engine::SpriteRenderer* renderer = m_renderer.get();
    if (!renderer) return;
    renderer->SetEnabled(false);
    renderer->SetEnabled(true);
}

// Shows or hides an obstacle, and may add a hanging one to a low or middle one. That takes a
// second pass with obs_top, which cannot ask for another, so the loop ends after two passes at
// most and GenerateItem runs once.
void BlockUnit::SetActiveObstacle(bool isActive, MapObstacleType type, bool isMirn) {
    for (;;) {
        const int t = static_cast<int>(type);
        // No obstacle and no item on the flag's block.
        if (type > MapObstacleType::obs_top || t < 0 || static_cast<int>(obstacleInfos.size()) <= t ||
            IsBestBlock()) {
            return;
        }
        myObstacleType = type;
        ObstacleComponents& obstacle = obstacleInfos[static_cast<size_t>(t)];
        if (auto* body = obstacle.comp_rig.get()) body->SetEnabled(false);
        if (auto* o = obstacle.objBlock.get()) o->SetActive(isActive);
        PlayAnimationObstacle();
        if ((type == MapObstacleType::obs_low || type == MapObstacleType::obs_middle) && !isMirn) {
            auto* run = IngameManager::instance();
            if (run && run->MakeSpider()) {
                run->spiderRateBonus = 0;
                type = MapObstacleType::obs_top;
                isActive = true;
                continue;  // the hanging obstacle joins; the standing one stays
            }
            // Each refusal raises the bonus by one and a success sets it back to 0, so three
            // refusals in a row leave it 3 higher.
            if (run) run->spiderRateBonus += 1;
        }
        break;
    }
    GenerateItem();
}

void BlockUnit::PlayAnimationObstacle() {
    const int t = static_cast<int>(myObstacleType);
    if (t < 0 || t >= static_cast<int>(obstacleInfos.size()) || t > 3) return;
    if (auto* anim = obstacleInfos[static_cast<size_t>(t)].comp_anim.get())
        anim->SetTrigger(kObstacleTriggers[t]);
}

void BlockUnit::RefreshPlayAnimation() {
    // Called when the block comes into view, so a hanging obstacle plays its animation in sight of
    // the player; the other types are not triggered again.
    if (myObstacleType != MapObstacleType::obs_top) return;
    PlayAnimationObstacle();
}

// Fills the item slot with at most one coin. During the Mirn states it is gold without a draw.
// Otherwise GameData picks a kind for the current skin, and if the run does not allow that kind
// now, the slot stays as it was; no other kind is tried.
void BlockUnit::GenerateItem() {
    const IngameStateType state = RunState();
    if (state == IngameStateType::Ingame_ChangeToMirn || state == IngameStateType::Ingame_mirn) {
        SetActiveItem(ItemType::Gold);
        return;
    }
    auto* data = GameData::instance();
    auto* run = IngameManager::instance();
    if (!data || !run) return;
    auto* gc = GameController::instance();
    const auto skin = gc ? gc->curSkinType : EnumExpression::PlayerSkinType::Normal;
    using ProbType = EnumExpression::ProbType;
    const ProbType a = data->GetGenerateItem(skin);
    if (a == ProbType::powercoin && run->IsPossiblePowerCoin()) {
        SetActiveItem(ItemType::PowerCoin);
        // Reported after the coin is placed, so the run knows about it; the other kinds need no
        // such call.
        run->CreatedPowerCoin();
    } else if (a == ProbType::gold && run->IsPossibleGoldCoin()) {
        SetActiveItem(ItemType::Gold);
    } else if (a == ProbType::mirncoin && run->IsPossibleMirnCoin()) {
        SetActiveItem(ItemType::MirnCoin);
    }
}

void BlockUnit::SetActiveItem(ItemType type) {
    ItemUnit* item = itemInfo.get();
    if (!item) return;
    item->Initialize(type);
    item->SetActive(true);
}

void BlockUnit::OnOffGoldItem(bool isOn) {
    if (auto* item = itemInfo.get()) item->SetActive(isOn);
}

void BlockUnit::ChangeToGoldItem() {
    ItemUnit* item = itemInfo.get();
    // An empty slot stays empty, and a coin that is already gold keeps its animation undisturbed.
    if (!item || !item->gameObject().activeSelf()) return;
    if (item->GetItemType() == ItemType::Gold) return;
    item->SetType(ItemType::Gold);
    item->PlayAnimation();
}

void BlockUnit::SetBestFlag() {
    // IDs below 1 get no flag even when they equal the best index, for example when both are 0.
    if (blockID < 1) return;
    auto* map = MapController::instance();
    obj_bestFlag = map ? map->SetBestFlag(&gameObject(), true) : nullptr;
}

bool BlockUnit::IsBestBlock() const {
    auto* gc = GameController::instance();
    return gc && blockID == gc->bestblockIndex();
}

std::shared_ptr<const engine::AnimatorController> BlockUnit::LoadObstacleAnimator(int32_t stageNum) {
    using Skin = EnumExpression::PlayerSkinType;
    // The range check comes before the cast, so LowerCaseName gets values from 0 up to Max - 1.
    if (stageNum < 0 || stageNum >= static_cast<int32_t>(Skin::Max)) return nullptr;
    const std::string skin = LowerCaseName(static_cast<Skin>(stageNum));
    return engine::AnimatorController::Load("animation/map/obstacle_" + skin);
}

void BlockUnit::ChangeObstacleAnimator(int32_t stageNum) {
    if (obstacleInfos.empty()) return;
    ChangeObstacleAnimator(LoadObstacleAnimator(stageNum));
}

void BlockUnit::ChangeObstacleAnimator(const std::shared_ptr<const engine::AnimatorController>& controller) {
    if (obstacleInfos.empty() || !controller) return;
    // Stored as the new fallback too, so that SetObstacleLook returns the low obstacle to this
    // skin and not to the former one.
    skinObstacleAnimator = controller;
    for (auto& obstacle : obstacleInfos) {
        if (auto* anim = obstacle.comp_anim.get()) anim->SetController(controller);
    }
}

}  // namespace pimoly
