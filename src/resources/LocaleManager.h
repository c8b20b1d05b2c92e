#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/EnumExpression.h"
#include "platform/Instance.h"
#include "resources/LocaleData.h"

namespace pimoly {

// The localised texts: every language of the locale file, and the one chosen at start-up.
class LocaleManager : public engine::Component {
  public:
    static constexpr const char* kLocaleFolder = "locale/";

    // The registered instance, or the one on "ManagerModules".
    static LocaleManager* instance();

    // The first copy registers; a copy in a reloaded "ManagerModules" is about to be removed with it.
    void Awake() override;

    // Reads the locale file anew and chooses the first language named exactly like languageType. A file
    // that is missing or unreadable counts as one without languages; without a match the language chosen
    // before stays.
    void LoadData(EnumExpression::LanguageType languageType);
    // The text of the id in the chosen language; the empty text without a language or beyond its list.
    std::string GetLocale(LocaleID localeID) const;
    // A screen's own caption, from the positions after the LocaleID texts; the empty text where the list
    // ends sooner.
    std::string GetLocale(ScreenTextID screenTextID) const;
    // The text resource at a resource path ("locale/locale"), if there is one.
    std::optional<std::string> LoadResourceTextfile(const std::string& filePath) const;

    std::string localeFileName = "locale";
    // Every language of the file, in file order.
    std::vector<LocaleData> LocaleDatas;
    std::optional<LocaleData> currentLocaleData;

  private:
    std::string TextAt(int64_t index) const;

    static inline engine::Ref<LocaleManager> s_instance;
};

}  // namespace pimoly
