/*
 * Hands out fonts by name from one table, going to the resource loader only for a name not yet in
 * it.
 */
#include "resources/FontManager.h"

#include "platform/Resources.h"

namespace pimoly {

FontManager* FontManager::instance() {
    FontManager* manager = engine::RegisteredOrNamed(s_instance, "GameController");
    if (manager && !s_instance) s_instance = manager;
    return manager;
}

void FontManager::Start() {
    // The result is dropped on purpose: the call is made to fill the table.
    GetBitmapFont(kScoreFontBest);
    GetBitmapFont(kScoreFontNormal);
}

std::shared_ptr<const engine::Font> FontManager::GetBitmapFont(const std::string& fontName) {
    return Get(kBitmapFontFolder, fontName);
}

std::shared_ptr<const engine::Font> FontManager::GetFont(const std::string& fontName) {
    return Get(kFontFolder, fontName);
}

std::shared_ptr<const engine::Font> FontManager::Get(const std::string& folder, const std::string& fontName) {
    // The folder is not part of the key, so it matters only on the first request for a name.
    auto it = dic_myFont.find(fontName);
    if (it == dic_myFont.end()) {
        it = dic_myFont.emplace(fontName, engine::Resources::LoadFont(folder + fontName)).first;
    }
    return it->second;
}

}  // namespace pimoly
