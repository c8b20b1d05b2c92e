#include "resources/LocaleManager.h"

#include "game/Serialization.h"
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
            currentLocaleData = data;
            return;
        }
    }
}

std::string LocaleManager::GetLocale(LocaleID localeID) const {
    if (!currentLocaleData) return {};
    const auto index = static_cast<int32_t>(localeID);
    const std::vector<std::string>& texts = currentLocaleData->locales;
    if (index < 0 || static_cast<size_t>(index) >= texts.size()) return {};
    return texts[static_cast<size_t>(index)];
}

std::optional<std::string> LocaleManager::LoadResourceTextfile(const std::string& filePath) const {
    return engine::Resources::LoadText(filePath);
}

}  // namespace pimoly
