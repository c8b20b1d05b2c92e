#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Instance.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"

namespace pimoly {

// Sprite atlases and single background sprites, loaded by name on first request and kept until released.
// A name whose resource is missing is kept as an empty entry, so it is not looked for again.
class AtlasManager : public engine::Component {
  public:
    static constexpr const char* kAtlasFolder = "atlas/";
    static constexpr const char* kBackgroundFolder = "textures/background/";

    // The registered instance, or the one on "AtlasManager", which then becomes the registered one.
    static AtlasManager* instance();

    // Registers itself and survives scene loads on an object of its own; a copy in a newly loaded scene
    // removes itself.
    void Awake() override;

    // With iscaching the atlas also becomes the stage atlas.
    std::shared_ptr<engine::SpriteAtlas> GetAtlas(const std::string& atlasName, bool iscaching = false);
    std::shared_ptr<engine::SpriteAtlas> GetStageAtlas() const { return mStageAtlas; }
    void SetAtlas(const std::string& atlasName);
    std::shared_ptr<const engine::Sprite> GetSpriteBackground(const std::string& spriteName);
    // Forgets a kept atlas (a stage atlas of that name too); sprites still shown keep their pixels.
    void ReleaseAtlas(const std::string& atlasName);
    void ReleaseBackground(const std::string& spriteName);

    // Kept atlases by atlas name (without the folder), and background sprites by sprite name.
    std::unordered_map<std::string, std::shared_ptr<engine::SpriteAtlas>> dic_myAtlas;
    std::unordered_map<std::string, std::shared_ptr<const engine::Sprite>> dic_mySpriteBG;
    // The atlas last requested with the caching flag.
    std::shared_ptr<engine::SpriteAtlas> mStageAtlas;

  private:
    static inline engine::Ref<AtlasManager> s_instance;
};

}  // namespace pimoly
