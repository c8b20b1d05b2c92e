// The locale file's reader as the game loads it (from a resource folder of its own), the text lookup in
// every language, and the share text's format.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "core/Serialization.h"
#include "platform/Paths.h"
#include "resources/LocaleData.h"
#include "resources/LocaleManager.h"
#include "screens/UI_Result.h"

namespace {

const std::string& LocaleFile() {
    static const std::string path = [] {
        engine::Paths::SetAssetRoot(fuzzsupport::TempDir());
        std::filesystem::create_directories(fuzzsupport::TempDir() + "/locale");
        return fuzzsupport::TempDir() + "/locale/locale.json";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::ofstream(LocaleFile(), std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(size));

    const auto file = pimoly::Serialization<pimoly::LocaleData>::FromJson(text);
    if (file) {
        const auto again = pimoly::Serialization<pimoly::LocaleData>::FromJson(file->ToJson());
        FUZZ_REQUIRE(again && again->games == file->games,
                     "a locale file reads back different from its text");
    }

    pimoly::LocaleManager manager;
    // Every language, and a number no language has.
    for (int language = 0; language <= 5; ++language) {
        manager.LoadData(static_cast<pimoly::EnumExpression::LanguageType>(language));
        FUZZ_REQUIRE(manager.LocaleDatas == (file ? file->games : std::vector<pimoly::LocaleData>{}),
                     "the languages read are not the file's");
        if (!manager.currentLocaleData) continue;
        const auto& texts = manager.currentLocaleData->locales;
        // Ids past both ends too: a file shorter or longer than this build's list of texts.
        for (int id = -1; id <= static_cast<int>(pimoly::LocaleID::LOCALE_MAX) + 1; ++id) {
            const std::string shown = manager.GetLocale(static_cast<pimoly::LocaleID>(id));
            // The screens' captions that follow the listed texts are not LocaleIDs.
            const bool listed = id >= 0 && id < static_cast<int>(pimoly::LocaleID::LOCALE_MAX) &&
                                static_cast<size_t>(id) < texts.size();
            FUZZ_REQUIRE(shown == (listed ? texts[static_cast<size_t>(id)] : std::string()),
                         "GetLocale gave a text the language does not list at that id");
        }
        const std::string share = manager.GetLocale(pimoly::LocaleID::SHARE_RESULT);
        for (const double score : {0.0, 123456.78, -1.0, 1e300})
            (void)pimoly::FormatShareResult(share, score);
    }
    return 0;
}
