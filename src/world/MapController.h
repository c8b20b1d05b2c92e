#pragma once

#include "game/EnumExpression.h"
#include "platform/Instance.h"

namespace pimoly {

class BlockUnit;

// The world's ground: the ring of strips that scroll under the runner, their themes and modes.
class MapController : public engine::Component {
  public:
    using MapInitMode = EnumExpression::MapInitMode;
    using PlayerSkinType = EnumExpression::PlayerSkinType;

    static MapController* instance() { return engine::RegisteredOrNamed(s_instance, "background"); }
    void Awake() override { s_instance = this; }

    void Initialize(MapInitMode mode);
    void SetSkin(PlayerSkinType type);
    void UpdateScroll();
    void Regenerate(BlockUnit* block, bool isMirn);
    void ChageToGoldItem() { goldItemsShown = true; }
    void OnOffGoldItem(bool isOn) { goldItemsShown = isOn; }
    void SetMirnMode(bool isMirn) { isMirnMode = isMirn; }
    void SetPowerMode(bool isPower) { isPowerMode = isPower; }

    MapInitMode curMapmode = MapInitMode::main;
    int currentSkinIndex = 0;
    int mapLoopCount = 0;
    bool isMirnMode = false;
    bool isPowerMode = false;
    bool goldItemsShown = false;
    // Distance scrolled since the last initialisation, in world units.
    float scrolled = 0.0f;
    int regenerations = 0;

  private:
    static inline engine::Ref<MapController> s_instance;
};

}  // namespace pimoly
