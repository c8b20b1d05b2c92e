/*
 * Runs the world around the runner: it scrolls the ground and clouds, lays out strips as the loop
 * count grows, and swaps backgrounds, themes and effects. Awake gathers the strips and clouds with
 * their starting positions, which the Initialize calls restore. SetSkin and SetMirnMode both
 * change the pictures and the theme first and then call Refresh, so that the blocks pick up the
 * new set. AddLoopCount chooses a layout by difficulty and hands it to the strip, while Regenerate
 * redoes strips already laid. Collected coins go through MoveEffect, which flies either the coin
 * itself or its slot's effect coin.
 */
#include "world/MapController.h"

#include <cstdio>
#include <string>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/Resources.h"
#include "platform/animation/Animator.h"
#include "platform/animation/Tween.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "resources/AtlasManager.h"
#include "world/BlockUnit.h"
#include "world/CloudScroll.h"
#include "world/ItemUnit.h"
#include "world/MapPreset.h"
#include "world/MapScroll.h"

namespace pimoly {

using GameStatus = GameControllerEnums::GameStatus;
using IngameStateType = EnumExpression::IngameStateType;
using ItemType = EnumExpression::ItemType;

namespace {

// The world points of the coin counter and of the Mirn gauge on the in-game screen.
constexpr float kCoinCounterX = -5.38f;
constexpr float kCoinCounterY = 2.77f;
constexpr float kMirnGaugeX = -5.02f;
constexpr float kMirnGaugeY = -2.7f;
// Shared by the move and scale tweens of a flight, so both end together.
constexpr float kFlyTime = 0.5f;

// "back_03", "back_l_99": the index with at least two digits.
std::string BackgroundName(const char* prefix, int32_t index, const char* suffix = "") {
    // A 32-bit number needs at most 12 characters with its sign and terminator, so the text is not
    // cut.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(index));
    return std::string(prefix) + digits + suffix;
}

// Without a controller the answer is Main, which sends GeneratePreset down its bonus branch.
GameStatus Status() {
    auto* gc = GameController::instance();
    return gc ? gc->GetStatus() : GameStatus::Main;
}

void FireTrigger(engine::GameObject& object, const char* trigger) {
    if (auto* anim = object.GetComponent<engine::Animator>()) anim->SetTrigger(trigger);
}

}  // namespace

// A count of 5 gives level 2 with layouts 2 to 7. Anything outside 1 to 17 gets the last row, 0
// included, but AddLoopCount raises the count before asking, so the first wrap after a reset asks
// with 1.
MapController::Difficulty MapController::DifficultyFor(int32_t loopCount) {
    if (loopCount >= 1 && loopCount <= 2) return {1, 1, 2};
    if (loopCount >= 3 && loopCount <= 7) return {2, 2, 7};
    if (loopCount >= 8 && loopCount <= 10) return {3, 5, 9};
    if (loopCount >= 11 && loopCount <= 17) return {4, 7, 10};
    return {5, 9, 14};
}

void MapController::Awake() {
    if (!s_instance) s_instance = this;
    engine::GameObject& self = gameObject();
    if (auto* object = self.Find("object")) object->SetActive(true);
    for (auto* preset : self.GetComponentsInChildren<MapPreset>(true)) {
        // Strips and positions are appended together because Initialize pairs them by index; the
        // clouds below follow the same rule for MapCloudReposition.
        m_MapPresets.emplace_back(preset);
        origin_pos_maps.push_back(preset->gameObject().position());
    }
    for (auto* scroll : self.GetComponentsInChildren<MapScroll>(true)) m_MapScrolls.emplace_back(scroll);
    for (auto* cloud : self.GetComponentsInChildren<CloudScroll>(true)) {
        m_MapObjScrolls.emplace_back(cloud);
        obj_cloud.emplace_back(&cloud->gameObject());
        origin_pos_back_clouds.push_back(cloud->gameObject().position());
    }
    if (auto* snow = obj_snow_bg.get()) snow->SetActive(false);
    // The list holds one entry at most, so this reservation spares the run an allocation.
    coinPosInfo.reserve(1);
}

// Returns the strips to plain ground at their starting places, takes down the flag, stops both
// effect layers and restarts the loop count. The skin, theme and clouds are left alone.
void MapController::Initialize() {
    for (size_t i = 0; i < m_MapPresets.size(); ++i) {
        MapPreset* preset = m_MapPresets[i].get();
        if (!preset) continue;
        preset->Initialize();
        if (i < origin_pos_maps.size()) preset->gameObject().SetPosition(origin_pos_maps[i]);
    }
    SetBestFlag(nullptr, false);
    SetPowerMode(false);
    ChangeEffectMirnMode(false);
    mapLoopCount = 0;
}

void MapController::Initialize(MapInitMode mode) {
    Initialize();
    // curMapmode still names the mode being left here, which is why it is written only at the end.
    // Coming from the main mode, the clouds stay where they are.
    if (curMapmode != MapInitMode::main) MapCloudReposition();
    switch (mode) {
        case MapInitMode::main:
            SetScrollOption(mode);
            ChangeMapObstaclesAnimator(currentSkinIndex);
            break;
        case MapInitMode::ingame_normal:
            SetScrollOption(mode);
            LoadMirnBackgrounds();
            break;
        case MapInitMode::mirnBonus:
            // Lays the bonus coins over the plain ground that the plain Initialize has just set.
            for (size_t p = 0; p < m_MapPresets.size(); ++p) {
                if (auto* preset = m_MapPresets[p].get())
                    preset->Initialize(MapInitMode::mirnBonus, static_cast<int32_t>(p));
            }
            // An empty list reads as 0, so the next ordinary coin starts at the high place again.
            coinPosInfo.clear();
            // Comes after the strips are laid, because it ends in a Refresh of their blocks, and
            // after the reset above, which stops the fireworks it starts.
            SetMirnMode(true);
            break;
    }
    curMapmode = mode;
}

namespace {
// Fills a set once, in the order of spriteNames. If the atlas can't be loaded, a null is stored
// for each name, which keeps the indices aligned but also makes the set count as loaded until it
// is cleared.
void LoadThemeSprites(MapThemeSpriteSet& theme) {
    if (!theme.sprites.empty() || theme.atlasPath.empty()) return;
    const auto atlas = engine::Resources::LoadAtlas(theme.atlasPath);
    for (const std::string& name : theme.spriteNames)
        theme.sprites.push_back(atlas ? atlas->Get(name) : nullptr);
}
}  // namespace

void MapController::LoadMirnBackgrounds() {
    // Loaded as a run starts rather than in the frame the Mirn mode begins (the run's frames then load
    // nothing); once loaded they stay, the candy ground with them.
    if (!mapThemeSprites.empty()) LoadThemeSprites(mapThemeSprites.back());
    auto* atlases = AtlasManager::instance();
    if (!atlases) return;
    // The three names have to match those that ChangeBackground and ChangeBackgroundObject build
    // for index 99: back_99, back_l_99 and back_l_99_1. The results are dropped because only the
    // loading matters here.
    atlases->GetSpriteBackground(BackgroundName("back_", kMirnIndex));
    atlases->GetSpriteBackground(BackgroundName("back_l_", kMirnIndex));
    atlases->GetSpriteBackground(BackgroundName("back_l_", kMirnIndex, "_1"));
}

// The main mode stops only layers 2 and 3 and leaves the flags of the others untouched; any other
// mode passed in sets them all moving.
void MapController::SetScrollOption(MapInitMode mode) {
    for (size_t k = 0; k < m_MapObjScrolls.size(); ++k) {
        CloudScroll* cloud = m_MapObjScrolls[k].get();
        if (!cloud) continue;
        if (mode == MapInitMode::main) {
            // The far layers stand still behind the main menu.
            if (k == 2 || k == 3) cloud->movaleAtMain = false;
        } else {
            cloud->movaleAtMain = true;
        }
    }
}

void MapController::MapCloudReposition() {
    for (size_t k = 0; k < obj_cloud.size() && k < origin_pos_back_clouds.size(); ++k) {
        if (auto* cloud = obj_cloud[k].get()) cloud->SetPosition(origin_pos_back_clouds[k]);
    }
}

// Moves the ground strips as well as the clouds, whereas UpdateScrollForMain moves the clouds
// alone.
void MapController::UpdateScroll() {
    for (auto& scroll : m_MapScrolls) {
        if (auto* s = scroll.get()) s->UpdateScroll();
    }
    UpdateScrollForMain();
}

void MapController::UpdateScrollForMain() {
    for (auto& cloud : m_MapObjScrolls) {
        if (auto* c = cloud.get()) c->UpdateScroll();
    }
}

void MapController::AddLoopCount(MapPreset& preset) {
    // Raised first because the new count becomes the strip's index as well as its difficulty
    // input; Regenerate later compares these indices to tell strips ahead from strips behind.
    mapLoopCount += 1;
    GeneratePreset(preset);
}

void MapController::GeneratePreset(MapPreset& preset) {
    if (Status() != GameStatus::Ingame) {
        // The daily bonus run keeps producing bonus maps.
        preset.GenerateBonusMap();
        return;
    }
    auto* run = IngameManager::instance();
    // From a score of 10000 on, each strip generated in a run asks for one more speed-up.
    if (run && run->GetCurrentScore() >= 10000.0) run->SpeedUp();
    const IngameStateType state = run ? run->GetStatus() : IngameStateType::Ingame_none;
    const Difficulty d = DifficultyFor(mapLoopCount);
    // The upper bound is excluded, hence the 1 added: for layouts 2 to 7 the call is Range(2, 8).
    randomValue = world().random().Range(d.firstLayout, d.lastLayout + 1);
    if (run) run->difficultyLevel = d.level;
    preset.Generate(mapLoopCount, randomValue, state == IngameStateType::Ingame_mirn);
}

void MapController::Regenerate(BlockUnit* info, bool isMirn) {
    if (!info) return;
    const MapPreset* runnerPreset = info->presetInfo.get();
    if (!runnerPreset) return;
    const int32_t from = runnerPreset->index;
    for (auto& preset : m_MapPresets) {
        MapPreset* p = preset.get();
        // Strips with a lower index lie behind the runner and stay as they are. With the runner on
        // strip 4, strip 3 is skipped while 4 and 5 are passed on; ReGenerate itself decides what
        // may change on the runner's own strip.
        if (p && p->index >= from) p->ReGenerate(*info, isMirn);
    }
}

// Type 0 stops the particles and hides the layer, 1 freezes them with the layer left as it is, and
// 2 shows the layer before playing. Other values do nothing. A layer without the named child is
// still shown or hidden.
void MapController::PlayLayerParticles(engine::GameObject* layer, const char* child, int32_t type) {
    if (!layer) return;
    engine::GameObject* holder = layer->Find(child);
    engine::ParticleSystem* particles = holder ? holder->GetComponent<engine::ParticleSystem>() : nullptr;
    switch (type) {
        case 0:
            if (particles) particles->Stop();
            layer->SetActive(false);
            break;
        case 1:
            if (particles) particles->Pause();
            break;
        case 2:
            layer->SetActive(true);
            if (particles) particles->Play();
            break;
        default:
            break;
    }
}

void MapController::SetPowerMode(bool isPower) {
    PlayLayerParticles(obj_dash_bg.get(), "speed", isPower ? 2 : 0);
}

void MapController::ChangeEffectMirnMode(bool isMirn) {
    PlayLayerParticles(obj_mirn_bg.get(), "particle_fireworks01", isMirn ? 2 : 0);
}

// Passes the type straight on, which also allows the pause that ChangeEffectMirnMode can't ask
// for.
void MapController::SetEffectMirnMode(int32_t type) {
    PlayLayerParticles(obj_mirn_bg.get(), "particle_fireworks01", type);
}

// Leaves currentSkinIndex on the skin during the Mirn mode. On the way back the index then equals
// it, as long as curSkinType hasn't changed, and no background is released.
void MapController::SetMirnMode(bool isMirn) {
    auto* gc = GameController::instance();
    const int32_t index = isMirn ? kMirnIndex : (gc ? static_cast<int32_t>(gc->curSkinType) : 0);
    ChangeBackground(index);
    ChangeBackgroundObject(index);
    SetMapTheme(index);
    ChangeEffectMirnMode(isMirn);
    Refresh();
}

void MapController::SetSkin(int32_t skinNum) {
    Initialize();
    const int32_t value = skinNum > 4 ? 0 : skinNum;
    ChangeBackground(value);
    ChangeBackgroundObject(value);
    SetMapTheme(value);
    ChangeMapObstaclesAnimator(value);
    Refresh();
    // Written last because the calls above compare the new skin with the old one. Going from 1 to
    // 3 releases back_01 and changes the obstacle animators; written earlier, the two would look
    // equal and both steps would be skipped.
    currentSkinIndex = value;
}

void MapController::ChangeBackground(int32_t index) {
    auto* picture = background.get();
    if (!picture) return;
    auto* atlases = AtlasManager::instance();
    if (!atlases) return;
    // The renderer gets its new sprite before the leaving skin's picture is released below.
    if (auto* renderer = picture->GetComponent<engine::SpriteRenderer>())
        renderer->sprite = atlases->GetSpriteBackground(BackgroundName("back_", index));
    // The Mirn look keeps the skin's backgrounds loaded for the way back.
    if (index <= kMirnIndex - 1 && index != currentSkinIndex)
        atlases->ReleaseBackground(BackgroundName("back_", currentSkinIndex));
}

void MapController::ChangeBackgroundObject(int32_t index) {
    if (obj_cloud.empty()) return;
    auto* atlases = AtlasManager::instance();
    if (!atlases) return;
    for (size_t k = 0; k < obj_cloud.size(); ++k) {
        engine::GameObject* cloud = obj_cloud[k].get();
        auto* renderer = cloud ? cloud->GetComponent<engine::SpriteRenderer>() : nullptr;
        if (renderer) {
            // The first two layers share one picture, and those from index 2 on use the variant
            // ending in _1.
            if (k >= 2) {
                renderer->sprite = atlases->GetSpriteBackground(BackgroundName("back_l_", index, "_1"));
                renderer->SetEnabled(true);
            } else {
                renderer->sprite = atlases->GetSpriteBackground(BackgroundName("back_l_", index));
            }
        }
        // As in ChangeBackground, neither the Mirn index nor an unchanged skin releases anything.
        if (index <= kMirnIndex - 1 && index != currentSkinIndex) {
            atlases->ReleaseBackground(BackgroundName("back_l_", currentSkinIndex));
            atlases->ReleaseBackground(BackgroundName("back_l_", currentSkinIndex, "_1"));
        }
    }
}

void MapController::SetMapTheme(int32_t index) {
    // Done before the range checks, so the snow goes off even for an index that has no set.
    if (auto* snow = obj_snow_bg.get()) snow->SetActive(index == 3);
    if (index < 0) return;
    // Index 2 picks set 2, while 4 and above, 99 included, pick set 4. If the list is too short
    // for that, the current theme stays.
    const size_t set = index < 4 ? static_cast<size_t>(index) : 4;
    if (set >= mapThemeSprites.size()) return;
    // Remembered before currentSpriteSet is overwritten, since the loop below needs to know which
    // set was shown until now.
    const MapThemeSpriteSet* leaving = currentSpriteSet;
    MapThemeSpriteSet& shown = mapThemeSprites[set];
    LoadThemeSprites(shown);
    currentSpriteSet = &shown;
    const MapThemeSpriteSet* mirn = &mapThemeSprites.back();
    for (MapThemeSpriteSet& theme : mapThemeSprites) {
        // Going from skin 1 to 2 clears set 1; going from skin 1 to the Mirn set keeps both, so
        // the return needs no load. Sets without an atlas path are not cleared, because
        // LoadThemeSprites couldn't fill them again.
        const bool kept = &theme == &shown || &theme == mirn || (&shown == mirn && &theme == leaving);
        // Blocks still showing these sprites keep them until the refresh that follows lays the new ones.
        if (!kept && !theme.atlasPath.empty()) theme.sprites.clear();
    }
}

void MapController::ChangeMapObstaclesAnimator(int32_t stageNum) {
    if (stageNum == currentSkinIndex) return;
    for (auto& preset : m_MapPresets) {
        if (auto* p = preset.get()) p->ChangeBlockObstacleAnimator(stageNum);
    }
}

void MapController::Refresh() {
    for (auto& preset : m_MapPresets) {
        if (auto* p = preset.get()) p->MapRefresh();
    }
}

// Returns the flag only when it has been placed. A request to show it without a parent is handled
// like a removal and returns null.
engine::GameObject* MapController::SetBestFlag(engine::GameObject* parent, bool isActive) {
    engine::GameObject* flag = obj_bestFlag.get();
    if (!flag) return nullptr;
    if (isActive && parent) {
        flag->SetParent(parent);
        flag->SetLocalPosition({0.0f, 2.23f, 1.0f});
        flag->SetActive(true);
        // This only activates the coins; their places and sizes come from BestFlagItemInit, which
        // runs when the flag is taken down.
        BestFlagItemOnOff(true);
        return flag;
    }
    BestFlagItemInit();
    if (flag->activeSelf()) {
        // The flag hangs under whatever parent it was given, so it is moved back under the
        // controller before being parked far off and hidden.
        flag->SetParent(&gameObject());
        flag->SetLocalPosition({1000.0f, 1000.0f, 1.0f});
        flag->SetActive(false);
    }
    return nullptr;
}

void MapController::BestFlagItemInit() {
    if (!obj_bestFlag || obj_coins.empty()) return;
    for (size_t i = 0; i < obj_coins.size() && i < bestCoinPos.size(); ++i) {
        engine::GameObject* coin = obj_coins[i].get();
        if (!coin) continue;
        // A flight still running would overwrite the position and scale set next, so it is stopped
        // first. This also undoes a finished flight, which leaves the coin at the counter at half
        // size.
        engine::Tween::StopAll(*coin);
        coin->SetLocalPosition(bestCoinPos[i]);
        coin->SetLocalScale({1.0f, 1.0f, 1.0f});
        FireTrigger(*coin, "coin");
    }
}

void MapController::BestFlagItemOnOff(bool isOn) {
    if (!obj_bestFlag || obj_coins.empty()) return;
    for (auto& ref : obj_coins) {
        engine::GameObject* coin = ref.get();
        if (!coin) continue;
        coin->SetActive(isOn);
        FireTrigger(*coin, "coin");
    }
}

void MapController::OnOffGoldItem(bool isOn) {
    for (auto& preset : m_MapPresets) {
        if (auto* p = preset.get()) p->OnOffGoldItem(isOn);
    }
}

void MapController::ChageToGoldItem() {
    for (auto& preset : m_MapPresets) {
        if (auto* p = preset.get()) p->ChageToGoldItem();
    }
}

void MapController::RemoveItem(engine::GameObject& item) {
    ItemUnit* unit = item.GetComponentInParent<ItemUnit>();
    MoveEffect(item);
    if (unit) {
        unit->PlayEffect(item);
    } else if (engine::GameObject* parent = item.parent()) {
        // Flag coins have no ItemUnit, so the particles found under their parent play instead.
        if (auto* particles = parent->GetComponentInChildren<engine::ParticleSystem>(true)) particles->Play();
    }
}

void MapController::RemoveBonusItem(engine::GameObject& item) {
    MoveEffect(item);
    if (ItemUnit* unit = item.GetComponentInParent<ItemUnit>()) unit->PlayEffect(item);
}

void MapController::MoveEffect(engine::GameObject& item) {
    ItemUnit* unit = item.GetComponentInParent<ItemUnit>();
    if (!unit) {
        // A flag coin flies itself and shrinks on the way.
        const engine::Vector3 at = item.position();
        // Both references are tested again when the flight ends, because the controller or the
        // coin may be gone by then.
        engine::Ref<MapController> self(this);
        engine::Ref<engine::GameObject> flown(&item);
        engine::Tween::MoveTo(item, {kCoinCounterX, kCoinCounterY, at.z}, kFlyTime)
            .Ease("easeOutCirc")
            .OnComplete([self, flown] {
                if (self && flown) self->ItemOff(*flown);
            });
        const engine::Vector3 scale = item.localScale();
        engine::Tween::ScaleTo(item, {0.5f, 0.5f, scale.z}, kFlyTime).Ease("linear");
        return;
    }
    item.SetActive(false);
    const ItemType type = unit->GetItemType();
    if (type == ItemType::PowerCoin) return;

    engine::GameObject* effect = unit->effectCoin().obj_item.get();
    if (!effect) return;
    effect->SetLocalPosition(item.localPosition());
    effect->SetActive(true);
    engine::Ref<ItemUnit> owner(unit);
    auto done = [owner] {
        if (owner) owner->ItemEffectGoldOff();
    };
    // Read after the effect coin has been placed, as the flight keeps this world depth and changes
    // only x and y.
    const engine::Vector3 at = effect->position();
    if (type == ItemType::Gold || type == ItemType::BonusGold) {
        engine::Tween::MoveTo(*effect, {kCoinCounterX, kCoinCounterY, at.z}, kFlyTime)
            .Ease("easeOutCirc")
            .OnComplete(done);
        // The present scale is the target: with the 0.6 set by ItemUnit, the coin starts at 0.5
        // and grows to 0.6 on the way.
        const engine::Vector3 own = effect->localScale();
        effect->SetLocalScale({0.5f, 0.5f, own.z});
        engine::Tween::ScaleTo(*effect, own, kFlyTime).Ease("linear");
        FireTrigger(*effect, "coin");
    } else if (type == ItemType::MirnCoin) {
        engine::Tween::MoveTo(*effect, {kMirnGaugeX, kMirnGaugeY, at.z}, kFlyTime)
            .Ease("easeOutCirc")
            .OnComplete(done);
        FireTrigger(*effect, "mirn");
    }
}

// Only hides the coin; its place and size are restored by BestFlagItemInit.
void MapController::ItemOff(engine::GameObject& item) {
    item.SetActive(false);
}

}  // namespace pimoly
