/*
 * Checks the shape of the whole document strictly, then leaves the fields of each entry to the
 * lenient from_json.
 */
#include "services/OurgamesInfo.h"

namespace pimoly {

std::optional<std::vector<OurgamesInfo>> ReadOurgamesList(std::string_view json) {
    // With exceptions turned off, malformed text yields a discarded value, which the next line
    // tests.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    const auto games = document.find("games");
    if (games == document.end() || !games->is_array() || games->size() > kMaxOurgames) return std::nullopt;
    std::vector<OurgamesInfo> list;
    list.reserve(games->size());
    for (const auto& entry : *games) {
        if (!entry.is_object()) return std::nullopt;
        list.push_back(entry.get<OurgamesInfo>());
    }
    return list;
}

}  // namespace pimoly
