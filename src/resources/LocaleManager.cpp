/*
 * Loads the locale file, picks one language from it and serves its texts by id. Both GetLocale
 * overloads turn their id into a position in one shared list and leave the final bounds check to
 * TextAt, so until a language is chosen they return the empty text.
 */
#include "resources/LocaleManager.h"

#include "core/Serialization.h"
#include "platform/Resources.h"

namespace pimoly {

LocaleManager* LocaleManager::instance() {
    return engine::RegisteredOrNamed(s_instance, "ManagerModules");
}

void LocaleManager::Awake() {
    if (!s_instance) s_instance = this;
}

void LocaleManager::LoadData(EnumExpression::LanguageType languageType) {
    LocaleDatas.clear();
    if (const auto text = LoadResourceTextfile(kLocaleFolder + localeFileName)) {
        if (auto file = Serialization<LocaleData>::FromJson(*text)) LocaleDatas = std::move(file->games);
    }
    // An undeclared value has no name, and must not match an entry that lacks its languageID.
    const std::string_view name = ToString(languageType);
    if (name.empty()) return;
    for (const LocaleData& data : LocaleDatas) {
        if (data.languageID == name) {
            // A copy, so the chosen texts outlive the clearing of LocaleDatas by a later LoadData.
            currentLocaleData = data;
            return;
        }
    }
}

std::string LocaleManager::GetLocale(LocaleID localeID) const {
    const auto index = static_cast<int32_t>(localeID);
    return index < static_cast<int32_t>(LocaleID::LOCALE_MAX) ? TextAt(index) : std::string();
}

std::string LocaleManager::GetLocale(ScreenTextID screenTextID) const {
    const auto index = static_cast<int32_t>(screenTextID);
    // Negative ids must stop here: with LOCALE_MAX at 100, -1 would become position 99 and fetch a
    // LocaleID text.
    if (index < 0 || index >= static_cast<int32_t>(ScreenTextID::SCREENTEXT_MAX)) return {};
    return TextAt(static_cast<int64_t>(LocaleID::LOCALE_MAX) + index);
}

std::string LocaleManager::TextAt(int64_t index) const {
    if (!currentLocaleData) return {};
    const std::vector<std::string>& texts = currentLocaleData->locales;
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<uint64_t>(index) >= texts.size()) return {};
    return texts[static_cast<size_t>(index)];
}

std::optional<std::string> LocaleManager::LoadResourceTextfile(const std::string& filePath) const {
    return engine::Resources::LoadText(filePath);
}

}  // namespace pimoly
