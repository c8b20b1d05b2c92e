#pragma once

#include <array>
#include <vector>

#include "core/EnumExpression.h"
#include "platform/Instance.h"
#include "world/MapThemeSpriteSet.h"

namespace pimoly {

class BlockUnit;
class CloudScroll;
class MapPreset;
class MapScroll;

// The world the runner moves through: the ring of ground strips, the loop count and the difficulty it
// drives, the background and theme of each skin and of the Mirn mode, the effect layers, the best-score
// flag and the fly-to-counter effect of collected coins.
class MapController : public engine::Component {
  public:
    using MapInitMode = EnumExpression::MapInitMode;
    using PlayerSkinType = EnumExpression::PlayerSkinType;

    static constexpr int32_t kMirnIndex = 99;

    struct Difficulty {
        int32_t level;
        int32_t firstLayout;
        int32_t lastLayout;  // included
    };
    // The difficulty level and layout range a wrap with this loop count draws from.
    static Difficulty DifficultyFor(int32_t loopCount);

    static MapController* instance() { return engine::RegisteredOrNamed(s_instance, "background"); }

    void Awake() override;

    void Initialize();
    void Initialize(MapInitMode mode);
    void LoadMirnBackgrounds();
    void SetScrollOption(MapInitMode mode);
    void MapCloudReposition();
    void UpdateScroll();
    void UpdateScrollForMain();
    int32_t GetLoopCount() const { return mapLoopCount; }
    void AddLoopCount(MapPreset& preset);
    void Regenerate(BlockUnit* info, bool isMirn);
    void SetPowerMode(bool isPower);
    void SetMirnMode(bool isMirn);
    void ChangeEffectMirnMode(bool isMirn);
    void SetEffectMirnMode(int32_t type);
    void SetSkin(int32_t skinNum);
    void SetSkin(PlayerSkinType type) { SetSkin(static_cast<int32_t>(type)); }
    void ChangeBackground(int32_t index);
    void ChangeBackgroundObject(int32_t index);
    void SetMapTheme(int32_t index);
    void ChangeMapObstaclesAnimator(int32_t stageNum);
    void Refresh();
    // Null until a theme is chosen.
    const MapThemeSpriteSet* CurrentThemeSet() const { return currentSpriteSet; }
    engine::GameObject* SetBestFlag(engine::GameObject* parent, bool isActive);
    void BestFlagItemInit();
    void BestFlagItemOnOff(bool isOn);
    void OnOffGoldItem(bool isOn);
    void ChageToGoldItem();
    void RemoveItem(engine::GameObject& item);
    void RemoveBonusItem(engine::GameObject& item);
    void MoveEffect(engine::GameObject& item);
    void ItemOff(engine::GameObject& item);
    int32_t GetLastGoldItemPosition() const { return coinPosInfo.empty() ? 0 : coinPosInfo.back(); }
    // Only the last entry is ever read, so it is the only one kept: a run's coins don't grow the list.
    void AddGoldItemPosition(int32_t posInfo) {
        if (coinPosInfo.empty()) {
            coinPosInfo.push_back(posInfo);
        } else {
            coinPosInfo.back() = posInfo;
        }
    }

    // One set per skin and the Mirn mode's last. Only the theme shown and the Mirn mode's hold their
    // sprites (with the skin's while the Mirn mode is shown, for the way back); the others let their
    // atlases go and load them again when shown.
    std::vector<MapThemeSpriteSet> mapThemeSprites;
    // Points into mapThemeSprites, which the scene fills once.
    const MapThemeSpriteSet* currentSpriteSet = nullptr;
    engine::Ref<engine::GameObject> obj_bestFlag;
    std::vector<engine::Ref<engine::GameObject>> obj_coins;
    std::array<engine::Vector3, 3> bestCoinPos{engine::Vector3{-0.62f, 0.7f, -1.0f},
                                               engine::Vector3{-0.62f, -0.19f, -1.0f},
                                               engine::Vector3{-0.62f, -1.04f, -1.0f}};
    std::vector<engine::Vector3> origin_pos_maps;
    std::vector<engine::Vector3> origin_pos_back_clouds;
    int32_t currentSkinIndex = -1;
    std::vector<engine::Ref<engine::GameObject>> obj_cloud;
    engine::Ref<engine::GameObject> background;
    std::vector<engine::Ref<MapPreset>> m_MapPresets;
    std::vector<engine::Ref<MapScroll>> m_MapScrolls;
    std::vector<engine::Ref<CloudScroll>> m_MapObjScrolls;
    engine::Ref<engine::GameObject> obj_dash_bg;
    engine::Ref<engine::GameObject> obj_mirn_bg;
    engine::Ref<engine::GameObject> obj_snow_bg;
    std::vector<int32_t> coinPosInfo;
    int32_t mapLoopCount = 0;
    int32_t randomValue = 0;
    MapInitMode curMapmode = MapInitMode::main;

  private:
    void GeneratePreset(MapPreset& preset);
    void PlayLayerParticles(engine::GameObject* layer, const char* child, int32_t type);

    static inline engine::Ref<MapController> s_instance;
};

}  // namespace pimoly
