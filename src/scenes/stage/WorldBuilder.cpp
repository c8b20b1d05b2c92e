/*
 * Builds the scrolling world under the background object: sky picture, cloud layers, ground
 * strips, flag and effect layers. BuildWorld loads the common atlases and animator controllers
 * once and passes them down in Shared. Each strip is filled with blocks, and each block gets its
 * four obstacles and its item slot up front, switched off, so showing one means activating it
 * rather than creating it. The MapController is added before the flag and the effect layers,
 * because their builders read from it or store their objects in it.
 */
#include "scenes/stage/WorldBuilder.h"

#include <iterator>
#include <memory>
#include <string>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "scenes/stage/StageParts.h"
#include "world/BlockUnit.h"
#include "world/CloudScroll.h"
#include "world/ItemUnit.h"
#include "world/MapController.h"
#include "world/MapPreset.h"
#include "world/MapScroll.h"

namespace pimoly {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
namespace layout = world_layout;

namespace {

// Draw order, back to front; the runner draws at 40.
constexpr int kOrderBackground = -100;
constexpr int kOrderFarLayer = -60;
constexpr int kOrderClouds = -50;
constexpr int kOrderSnow = -40;
constexpr int kOrderBlocks = 0;
constexpr int kOrderObstacles = 10;
constexpr int kOrderFlag = 12;
constexpr int kOrderCoins = 20;
constexpr int kOrderEffectCoin = 30;
// Over the blocks, obstacles and coins but under the runner's 40, so the dash lines cross the
// course without covering the characters.
constexpr int kOrderDash = 35;
// The Mirn glow tints the sky, not the ground, the obstacles or the runner.
constexpr int kOrderMirn = -45;

// The position is the theme's MapSkinType and the name completes its atlas path: 4 is "mirn", read
// from atlas/atl_map_mirn. Entry 0 is the look the strips are built in, so reordering changes
// both.
constexpr const char* kThemes[5] = {"normal", "dino", "fox", "tiger", "mirn"};
constexpr const char* kThemeSprites[4] = {"block", "block_r", "block_l", "hole"};
// BuildObstacles relies on this order: the first three stand on the block and index 3 hangs. Each
// name with "_0" added is also the obstacle's first sprite.
constexpr const char* kObstacleNames[4] = {"obs_low", "obs_middle", "obs_high", "obs_top"};

using scenes::stage_parts::Child;
using scenes::stage_parts::Sprite;

// A trigger reports contact without blocking movement, and the tag tells ground, items and the two
// kinds of obstacle apart.
engine::BoxCollider2D* Box(GameObject* o, const char* tag, Vector2 size, Vector2 offset = {}) {
    o->SetTag(tag);
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->isTrigger = true;
    box->size = size;
    box->offset = offset;
    return box;
}

// A null controller is skipped, so the object keeps the still sprite it was given before this
// call.
engine::Animator* Animate(GameObject* o,
                          const std::shared_ptr<const engine::AnimatorController>& controller) {
    auto* animator = o->AddComponent<engine::Animator>();
    if (controller) animator->SetController(controller);
    return animator;
}

struct Shared {
    std::shared_ptr<engine::SpriteAtlas> items;
    std::shared_ptr<engine::SpriteAtlas> obstacles;
    std::shared_ptr<engine::SpriteAtlas> effects;
    std::shared_ptr<const engine::AnimatorController> coin;
    std::shared_ptr<const engine::AnimatorController> obstacle;
};

GameObject* BuildCoin(engine::World& world, const Shared& s, const char* name, GameObject* parent,
                      Vector3 local, int order) {
    GameObject* coin = Child(world, name, parent, local);
    Sprite(coin, s.items.get(), "coin_0", order, {layout::kCoinSize, layout::kCoinSize});
    Box(coin, "Item", {layout::kCoinSize, layout::kCoinSize});
    Animate(coin, s.coin);
    return coin;
}

engine::ParticleSystem* Sparkle(GameObject* o, engine::Color from, engine::Color to) {
    auto* p = o->AddComponent<engine::ParticleSystem>();
    p->duration = 0.4f;
    p->loop = false;
    p->playOnEnable = false;
    p->burstCount = 10;
    p->rateOverTime = 0.0f;
    // Room for one burst of 10 but not for two at once: a second burst within the 0.4 seconds the
    // first can last runs into this cap.
    p->maxParticles = 12;
    p->startLifetime = {0.25f, 0.4f};
    p->startSpeed = {1.0f, 2.2f};
    p->spread = 360.0f;
    p->startSize = {0.06f, 0.12f};
    p->startColor = from;
    p->endColor = to;
    p->shape = engine::ParticleSystem::Shape::kCircle;
    p->sortingOrder = kOrderEffectCoin + 1;
    return p;
}

// Builds the block's item slot, hidden as a whole. Inside it coin_l and coin_h stay active, so
// activating the slot shows both unless one is switched off, while the effect coin and the pickup
// sparkle are hidden separately and need their own activation.
ItemUnit* BuildItemSlot(engine::World& world, const Shared& s, GameObject* block) {
    GameObject* slot = Child(world, "item", block, {0.0f, 2.936f, 0.0f});
    auto* unit = slot->AddComponent<ItemUnit>();
    BuildCoin(world, s, "coin_l", slot, {0.0f, 0.0f, 0.0f}, kOrderCoins);
    BuildCoin(world, s, "coin_h", slot, {0.0f, layout::kCoinHighY, 0.0f}, kOrderCoins);
    GameObject* effect = BuildCoin(world, s, "coin_e", slot, {0.0f, 0.0f, 0.0f}, kOrderEffectCoin);
    effect->SetActive(false);
    GameObject* pickup = Child(world, "particle_coin04", slot);
    GameObject* stars = Child(world, "particle_mirnstar", pickup);
    Sparkle(stars, engine::Color::FromRgba8(255, 246, 160), engine::Color::FromRgba8(255, 200, 60, 0));
    pickup->SetActive(false);
    slot->SetActive(false);
    return unit;
}

// Gives the block its four obstacles and records them in kObstacleNames order. For the hanging
// one, kGroundTopY - top is the height of a block's centre, and subtracting it turns
// kHangingBottomY from a world height into one measured from the block. Moving the ground
// therefore leaves the hanging edge where it was in the world.
void BuildObstacles(engine::World& world, const Shared& s, GameObject* block, BlockUnit* unit) {
    const float top = layout::kBlockHalfHeight;
    for (int t = 0; t < 4; ++t) {
        const bool hanging = t == 3;
        const float height = hanging ? layout::kHangingHeight : layout::kObstacleHeights[t];
        // Standing obstacles stand on the block's top; the hanging one's bottom edge is a world height.
        const float base = hanging ? layout::kHangingBottomY - (layout::kGroundTopY - top) : top;
        GameObject* obstacle = Child(world, kObstacleNames[t], block, {0.0f, base, 0.0f});
        const float spriteWidth = hanging ? 0.7f : 0.8f;
        // The standing picture is 0.15 taller than its collider and the hanging one has a fixed
        // height, so resizing a sprite does not change what can be hit.
        const float spriteHeight = hanging ? 3.6f : height + 0.15f;
        Sprite(obstacle, s.obstacles.get(), (std::string(kObstacleNames[t]) + "_0").c_str(), kOrderObstacles,
               {spriteWidth, spriteHeight});
        Animate(obstacle, s.obstacle);
        // The box and its tag are on this child, so a contact finds the child and the obstacle is
        // its parent. Raised by half its height, the box starts exactly at the obstacle's base.
        GameObject* collider = Child(world, "collider", obstacle);
        Box(collider, hanging ? "Obstacle_top" : "Obstacle_bottom", {layout::kObstacleWidth, height},
            {0.0f, height * 0.5f});
        obstacle->SetActive(false);
        unit->obj_obstacles.emplace_back(obstacle);
    }
}

// Places strip p at p strip lengths along x, so the strips join end to end: strip 2 starts two
// lengths to the right of strip 0. The blocks themselves are created at the strip's origin.
MapPreset* BuildPreset(engine::World& world, const Shared& s, GameObject* parent, int p,
                       const engine::SpriteAtlas* theme) {
    const float length = layout::kBlockSize * layout::kBlocksPerPreset;
    GameObject* strip = Child(world, ("map_" + std::to_string(p)).c_str(), parent,
                              {length * static_cast<float>(p), 0.0f, 0.0f});
    auto* preset = strip->AddComponent<MapPreset>();
    preset->blockSize = layout::kBlockSize;
    auto* scroll = strip->AddComponent<MapScroll>();
    scroll->mPreset = preset;
    for (int i = 0; i < layout::kBlocksPerPreset; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "block_%02d", i);
        GameObject* block = Child(world, name, strip);
        auto* renderer = Sprite(block, theme, "block", kOrderBlocks, {layout::kBlockSize, 1.28f});
        auto* box = Box(block, "TileMap", {layout::kBlockSize, 1.28f});
        auto* unit = block->AddComponent<BlockUnit>();
        unit->presetInfo = preset;
        unit->index = i;
        unit->m_renderer = renderer;
        unit->comp_Box = box;
        BuildObstacles(world, s, block, unit);
        unit->itemInfo = BuildItemSlot(world, s, block);
        unit->obj_item = &unit->itemInfo->gameObject();
        // Both lists grow together, so entry i of each is the same block, and it matches
        // unit->index.
        preset->myTiles.emplace_back(block);
        preset->mBlockInfo.emplace_back(unit);
    }
    return preset;
}

void BuildClouds(engine::World& world, GameObject* parent) {
    // Two cloud layers and two far layers, each pair half a wrap apart. Their pictures repeat every half
    // wrap, so wherever the two copies overlap they show the same picture and together cover the view.
    struct Layer {
        const char* name;
        float x, y, speed;
        int order;
    };
    // The two copies in a pair need the same height and speed, or they would drift apart and open
    // a gap. The far pair moves at 0.4, half the clouds' 0.8, which makes it look more distant.
    const Layer layers[4] = {{"cloud_0", 0.0f, 2.1f, 0.8f, kOrderClouds},
                             {"cloud_1", CloudScroll::kWrapX, 2.1f, 0.8f, kOrderClouds},
                             {"far_0", 0.0f, -2.0f, 0.4f, kOrderFarLayer},
                             {"far_1", CloudScroll::kWrapX, -2.0f, 0.4f, kOrderFarLayer}};
    for (const Layer& l : layers) {
        GameObject* o = Child(world, l.name, parent, {l.x, l.y, 5.0f});
        // A shade wider than the wrap, so the two copies overlap by a pixel or two: drawn 1:1 at rounded
        // edges, a tile's soft last column would otherwise show the layer behind as a seam.
        o->SetLocalScale({1.003f, 1.0f, 1.0f});
        auto* r = o->AddComponent<engine::SpriteRenderer>();
        r->sortingOrder = l.order;
        o->AddComponent<CloudScroll>()->speed = l.speed;
    }
}

// The flag is parked far outside the view and hidden until it is wanted. Its coins take their
// places from bestCoinPos and are added to obj_coins in the same order, so raising the count of 3
// needs as many positions in the map.
GameObject* BuildFlag(engine::World& world, const Shared& s, GameObject* background, MapController* map) {
    GameObject* flag = Child(world, "obj_bestFlag", background, {1000.0f, 1000.0f, 1.0f});
    Sprite(flag, s.items.get(), "flag", kOrderFlag, {0.9f, 2.0f});
    for (int i = 0; i < 3; ++i) {
        GameObject* coin = BuildCoin(world, s, ("coin_" + std::to_string(i)).c_str(), flag,
                                     map->bestCoinPos[static_cast<size_t>(i)], kOrderCoins);
        map->obj_coins.emplace_back(coin);
    }
    flag->SetActive(false);
    return flag;
}

// Common setup for the looping layers. In world space, particles already out do not move along
// with their object. Playing on enable is off, so showing a layer's object does not start its
// particles; the snow turns it back on.
engine::ParticleSystem* Layer(GameObject* o, int order) {
    auto* p = o->AddComponent<engine::ParticleSystem>();
    p->loop = true;
    p->playOnEnable = false;
    p->sortingOrder = order;
    p->worldSpace = true;
    p->shape = engine::ParticleSystem::Shape::kCircle;
    return p;
}

void BuildEffectLayers(engine::World& world, const Shared& s, GameObject* background, MapController* map) {
    GameObject* dash = Child(world, "obj_dash_bg", background);
    Sprite(dash, s.effects.get(), "dash_lines", kOrderDash, {14.4f, 6.0f});
    GameObject* speed = Child(world, "speed", dash, {7.5f, -0.5f, 0.0f});
    auto* lines = Layer(speed, kOrderDash);
    lines->duration = 1.0f;
    lines->rateOverTime = 60.0f;
    // At 60 per second and at most 0.8 seconds of life, no more than 48 lines are out, below this
    // cap. Starting at x 7.5, just past the right edge of the 14.4 wide picture, they travel left
    // between 10.8 and 20.8 units.
    lines->maxParticles = 60;
    lines->startLifetime = {0.6f, 0.8f};
    lines->startSpeed = {18.0f, 26.0f};
    lines->angle = 180.0f;
    lines->emitBoxSize = {0.2f, 6.0f};
    lines->startSize = {0.05f, 0.1f};
    lines->startColor = engine::Color::FromRgba8(255, 255, 255, 220);
    lines->endColor = engine::Color::FromRgba8(200, 240, 255, 0);
    dash->SetActive(false);
    map->obj_dash_bg = dash;

    GameObject* mirn = Child(world, "obj_mirn_bg", background);
    Sprite(mirn, s.effects.get(), "mirn_glow", kOrderMirn, {14.4f, 8.0f});
    GameObject* fireworks = Child(world, "particle_fireworks01", mirn, {0.0f, 1.6f, 0.0f});
    auto* sparks = Layer(fireworks, kOrderMirn);
    sparks->duration = 0.8f;
    sparks->burstCount = 24;
    sparks->rateOverTime = 6.0f;
    // Sparks can outlive the 0.8 second loop by 0.4 seconds, so two bursts of 24 overlap. With
    // about 7 more from the steady rate that makes some 55, still under the cap.
    sparks->maxParticles = 64;
    sparks->startLifetime = {0.7f, 1.2f};
    sparks->startSpeed = {1.5f, 3.5f};
    sparks->spread = 360.0f;
    sparks->gravity = 1.5f;
    sparks->emitBoxSize = {9.0f, 2.0f};
    sparks->startSize = {0.08f, 0.16f};
    sparks->startColor = engine::Color::FromRgba8(255, 150, 220);
    sparks->endColor = engine::Color::FromRgba8(255, 240, 120, 0);
    mirn->SetActive(false);
    map->obj_mirn_bg = mirn;

    GameObject* snow = Child(world, "obj_snow_bg", background, {0.0f, 4.4f, 0.0f});
    auto* flakes = Layer(snow, kOrderSnow);
    flakes->playOnEnable = true;
    flakes->duration = 4.0f;
    flakes->rateOverTime = 14.0f;
    // 14 flakes per second for up to 5 seconds is 70 at once, so the cap of 80 does not thin the
    // snow. Raising the rate or the lifetime means raising this too.
    flakes->maxParticles = 80;
    flakes->startLifetime = {4.0f, 5.0f};
    flakes->startSpeed = {0.8f, 1.4f};
    flakes->angle = 250.0f;
    flakes->spread = 30.0f;
    flakes->emitBoxSize = {16.0f, 0.2f};
    flakes->startSize = {0.06f, 0.14f};
    flakes->startColor = engine::Color::FromRgba8(255, 255, 255, 230);
    flakes->endColor = engine::Color::FromRgba8(255, 255, 255, 120);
    map->obj_snow_bg = snow;
}

}  // namespace

void BuildWorld(engine::World& world, GameObject& background) {
    // Lasts until BuildWorld returns, so everything made below, the MapController included, is
    // built inside the batch.
    engine::World::BuildBatch batch(world);
    Shared s;
    s.items = engine::Resources::LoadAtlas("atlas/atl_items");
    s.obstacles = engine::Resources::LoadAtlas("atlas/atl_obstacle_normal");
    s.effects = engine::Resources::LoadAtlas("atlas/atl_map_effect");
    s.coin = engine::AnimatorController::Load("animation/map/item_coin");
    s.obstacle = engine::AnimatorController::Load("animation/map/obstacle_normal");

    // The strips are laid in the first theme; the others load when they are shown.
    const auto firstTheme = engine::Resources::LoadAtlas(std::string("atlas/atl_map_") + kThemes[0]);

    GameObject* picture = Child(world, "bg", &background, {0.0f, 0.0f, 10.0f});
    picture->AddComponent<engine::SpriteRenderer>()->sortingOrder = kOrderBackground;

    GameObject* object = Child(world, "object", &background);
    BuildClouds(world, object);
    for (int p = 0; p < layout::kPresetCount; ++p) BuildPreset(world, s, object, p, firstTheme.get());

    auto* map = background.AddComponent<MapController>();
    map->background = picture;
    // Each theme is stored at the index equal to its MapSkinType, with its atlas kept only as a
    // path, so this loop loads no theme atlas.
    for (int t = 0; t < 5; ++t) {
        MapThemeSpriteSet set;
        set.MapSkinType = t;
        set.atlasPath = std::string("atlas/atl_map_") + kThemes[t];
        set.spriteNames.assign(std::begin(kThemeSprites), std::end(kThemeSprites));
        // The candy world draws its low obstacles in its own look; the skins' themes draw the skin's.
        if (t == 4) set.lowObstacle = engine::AnimatorController::Load("animation/map/obstacle_mirn");
        map->mapThemeSprites.push_back(std::move(set));
    }
    map->obj_bestFlag = BuildFlag(world, s, &background, map);
    BuildEffectLayers(world, s, &background, map);
}

}  // namespace pimoly
