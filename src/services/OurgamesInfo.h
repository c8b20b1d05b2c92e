#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace pimoly {

// One sibling game of the cross-promotion list, as the content server's "ourgames.json" lists it.
struct OurgamesInfo {
    std::string name;
    std::string description;
    std::string imagePath;
    std::string landingPageURL;
    int32_t rewardCoin = 0;
    std::string iosBundleID;
    std::string aosBundleID;

    bool operator==(const OurgamesInfo&) const = default;
};

// The document comes from a server, so reading is lenient field by field: a missing or mistyped field
// keeps its empty value instead of refusing the whole list.
template <class BasicJson, std::enable_if_t<nlohmann::detail::is_basic_json<BasicJson>::value, int> = 0>
void from_json(const BasicJson& json, OurgamesInfo& info) {
    info = OurgamesInfo{};
    if (!json.is_object()) return;
    auto text = [&json](const char* key, std::string& field) {
        if (auto it = json.find(key); it != json.end() && it->is_string())
            field = it->template get<std::string>();
    };
    text("name", info.name);
    text("description", info.description);
    text("imagePath", info.imagePath);
    text("landingPageURL", info.landingPageURL);
    if (auto it = json.find("rewardCoin"); it != json.end() && it->is_number_integer()) {
        const auto coins = it->template get<int64_t>();
        if (coins >= INT32_MIN && coins <= INT32_MAX) info.rewardCoin = static_cast<int32_t>(coins);
    }
    text("iosBundleID", info.iosBundleID);
    text("aosBundleID", info.aosBundleID);
}

template <class BasicJson, std::enable_if_t<nlohmann::detail::is_basic_json<BasicJson>::value, int> = 0>
void to_json(BasicJson& json, const OurgamesInfo& info) {
    json = BasicJson::object();
    json["name"] = info.name;
    json["description"] = info.description;
    json["imagePath"] = info.imagePath;
    json["landingPageURL"] = info.landingPageURL;
    json["rewardCoin"] = info.rewardCoin;
    json["iosBundleID"] = info.iosBundleID;
    json["aosBundleID"] = info.aosBundleID;
}

// The sibling-games document: one object whose "games" is a list of at most kMaxOurgames entries. Nothing
// when the text is anything else (empty, not JSON, no such list, an entry that is not an object, more
// entries than that), so an answer that is no list fails as a lost connection does instead of opening an
// empty popup. An empty list is a list.
std::optional<std::vector<OurgamesInfo>> ReadOurgamesList(std::string_view json);
// A maker lists a handful of games. Each row is a piece of UI and a banner download, so a list of
// thousands (which the text cap still lets through) would stall the menu for seconds and take hundreds of
// megabytes; past this it is no list of ours.
inline constexpr size_t kMaxOurgames = 100;

}  // namespace pimoly
