#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Instance.h"
#include "platform/render/Font.h"

namespace pimoly {

// Fonts by bare name, loaded on first request and kept for the life of the manager. TrueType and bitmap
// fonts share one table, so the two kinds must not share a name.
class FontManager : public engine::Component {
  public:
    static constexpr const char* kFontFolder = "font/";
    static constexpr const char* kBitmapFontFolder = "font/bitmap/";
    // The text font of the screens.
    static constexpr const char* kMainFont = "main";
    // Score digits: after beating the best score, and otherwise.
    static constexpr const char* kScoreFontBest = "numFont_0";
    static constexpr const char* kScoreFontNormal = "numFont_1";

    // The component on "GameController", kept once found.
    static FontManager* instance();

    // Preloads the score fonts, so the first score change doesn't read files.
    void Start() override;

    std::shared_ptr<const engine::Font> GetBitmapFont(const std::string& fontName);
    std::shared_ptr<const engine::Font> GetFont(const std::string& fontName);

    // A missing font is kept as an empty entry, so it is not looked for again.
    std::unordered_map<std::string, std::shared_ptr<const engine::Font>> dic_myFont;

  private:
    std::shared_ptr<const engine::Font> Get(const std::string& folder, const std::string& fontName);

    static inline engine::Ref<FontManager> s_instance;
};

}  // namespace pimoly
