// The game list's reader and what each entry turns into: the banner's file name in the data folder, the
// reward text and the check for this application's own entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/Serialization.h"
#include "platform/Paths.h"
#include "services/NetworkManager.h"
#include "services/OurgamesInfo.h"
#include "services/OurgamesScrollList.h"
#include "services/SCI_OurgameInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Banners would go to the data folder, which must not be the player's.
    static const bool dataDirSet = (engine::Paths::SetDataDir(fuzzsupport::TempDir()), true);
    (void)dataDirSet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto list = pimoly::Serialization<pimoly::OurgamesInfo>::FromJson(text);
    if (!list) return 0;

    const auto again = pimoly::Serialization<pimoly::OurgamesInfo>::FromJson(list->ToJson());
    FUZZ_REQUIRE(again && again->ToList() == list->ToList(),
                 "a game list reads back different from its text");

    const std::string folder = pimoly::NetworkManager::ImageFolder() + "/";
    for (const pimoly::OurgamesInfo& game : list->ToList()) {
        const std::string banner = pimoly::NetworkManager::ImagePathFor(game.imagePath);
        if (!banner.empty()) {
            // The name comes from the server: it must stay a plain file in the banner folder.
            FUZZ_REQUIRE(banner.starts_with(folder), "a banner outside the banner folder");
            const std::string name = banner.substr(folder.size());
            FUZZ_REQUIRE(!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..",
                         "a banner name that is not a plain file name");
            FUZZ_REQUIRE(name.find('\0') == std::string::npos, "a banner name with a NUL");
        }
        (void)pimoly::FormatRewardCoin(game.rewardCoin);
        (void)pimoly::OurgamesScrollList::IsThisApp(game);
    }
    return 0;
}
