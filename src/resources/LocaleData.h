#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace pimoly {

// The texts of one language: languageID is a LanguageType name ("EN", "CHT", "KO", "JA", "CHS") and
// locales[i] is the text of the LocaleID with value i.
struct LocaleData {
    std::string languageID;
    std::vector<std::string> locales;

    bool operator==(const LocaleData&) const = default;
};

// Reading is lenient, so one damaged entry costs only itself: an entry that is not an object, or a
// languageID that is not text, reads as a language no one asks for; a missing or non-list "locales" is an
// empty list; a text that is not a string reads as the empty text and keeps the others at their ids.
template <class BasicJson, std::enable_if_t<nlohmann::detail::is_basic_json<BasicJson>::value, int> = 0>
void from_json(const BasicJson& json, LocaleData& data) {
    data = LocaleData{};
    if (!json.is_object()) return;
    if (const auto id = json.find("languageID"); id != json.end() && id->is_string()) {
        data.languageID = id->template get<std::string>();
    }
    const auto locales = json.find("locales");
    if (locales == json.end() || !locales->is_array()) return;
    data.locales.reserve(locales->size());
    for (const auto& text : *locales) {
        data.locales.push_back(text.is_string() ? text.template get<std::string>() : std::string());
    }
}

template <class BasicJson, std::enable_if_t<nlohmann::detail::is_basic_json<BasicJson>::value, int> = 0>
void to_json(BasicJson& json, const LocaleData& data) {
    json = BasicJson::object();
    json["languageID"] = data.languageID;
    json["locales"] = data.locales;
}

}  // namespace pimoly
