#include "resources/AtlasManager.h"

#include "platform/Resources.h"

namespace pimoly {

AtlasManager* AtlasManager::instance() {
    AtlasManager* manager = engine::RegisteredOrNamed(s_instance, "AtlasManager");
    if (manager && !s_instance) s_instance = manager;
    return manager;
}

void AtlasManager::Awake() {
    if (AtlasManager* kept = s_instance.get(); kept && kept != this) {
        // A reloaded scene brought a copy. Remove the object only when the manager is all it holds, so a
        // shared object's other components live on.
        if (gameObject().components().size() == 1) {
            world().Destroy(&gameObject());
        } else {
            world().Destroy(this);
        }
        return;
    }
    s_instance = this;
    world().DontDestroyOnLoad(&gameObject());
}

std::shared_ptr<engine::SpriteAtlas> AtlasManager::GetAtlas(const std::string& atlasName, bool iscaching) {
    auto it = dic_myAtlas.find(atlasName);
    if (it == dic_myAtlas.end()) {
        it = dic_myAtlas.emplace(atlasName, engine::Resources::LoadAtlas(kAtlasFolder + atlasName)).first;
    }
    if (iscaching) mStageAtlas = it->second;
    return it->second;
}

void AtlasManager::SetAtlas(const std::string& atlasName) {
    GetAtlas(atlasName, false);
}

std::shared_ptr<const engine::Sprite> AtlasManager::GetSpriteBackground(const std::string& spriteName) {
    auto it = dic_mySpriteBG.find(spriteName);
    if (it == dic_mySpriteBG.end()) {
        it = dic_mySpriteBG.emplace(spriteName, engine::Resources::LoadSprite(kBackgroundFolder + spriteName))
                 .first;
    }
    return it->second;
}

void AtlasManager::ReleaseAtlas(const std::string& atlasName) {
    const auto it = dic_myAtlas.find(atlasName);
    if (it == dic_myAtlas.end()) return;
    // The stage atlas must not outlive its release, or it would keep serving an unloaded atlas.
    if (mStageAtlas && mStageAtlas == it->second) mStageAtlas.reset();
    dic_myAtlas.erase(it);
    // The next request reads the files again even while a sprite still shown holds the old atlas.
    engine::Resources::UnloadAtlas(kAtlasFolder + atlasName);
}

void AtlasManager::ReleaseBackground(const std::string& spriteName) {
    dic_mySpriteBG.erase(spriteName);
}

}  // namespace pimoly
