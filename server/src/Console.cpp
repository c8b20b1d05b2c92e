/*
 * Turns the JSON console file into achievement and leaderboard definitions and looks them up by
 * id. Load reads the file and hands its text to Parse, which walks the two lists and fills each
 * entry through ReadId and ReadText. The first problem ends the parse with a reason in error, so a
 * caller gets a complete Console or none. Parsing insists on an EN text everywhere, and
 * LocalizedText::In depends on that.
 */
#include "Console.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace pimoly::server {
namespace {

using nlohmann::json;

// Only these keys are copied; a text under any other key is ignored without an error.
constexpr const char* kLanguages[] = {"EN", "KO", "JA", "CHT", "CHS"};

bool ReadText(const json& entry, const char* key, LocalizedText& out, std::string* error) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_object()) {
        *error = std::string("\"") + key + "\" must be an object of texts by language";
        return false;
    }
    for (const char* language : kLanguages) {
        const auto text = it->find(language);
        // A missing language is fine, as In falls back to EN.
        if (text == it->end()) continue;
        if (!text->is_string()) {
            *error = std::string("\"") + key + "\"." + language + " must be text";
            return false;
        }
        out.byLanguage[language] = text->get<std::string>();
    }
    // Keeps the rule that In relies on. Only presence is checked, so an empty EN text passes.
    if (!out.byLanguage.contains("EN")) {
        *error = std::string("\"") + key + "\" needs an EN text";
        return false;
    }
    return true;
}

// seen is shared by both lists, so an achievement and a leaderboard cannot have the same id
// either.
bool ReadId(const json& entry, std::set<std::string>& seen, std::string& out, std::string* error) {
    const auto it = entry.find("id");
    if (it == entry.end() || !it->is_string() || it->get<std::string>().empty()) {
        *error = "every entry needs a non-empty \"id\"";
        return false;
    }
    out = it->get<std::string>();
    // insert reports false in second when the id was already there.
    if (!seen.insert(out).second) {
        *error = "id " + out + " appears twice";
        return false;
    }
    return true;
}

}  // namespace

const std::string& LocalizedText::In(std::string_view language) const {
    if (auto it = byLanguage.find(language); it != byLanguage.end()) return it->second;
    // Dereferenced without a check: a LocalizedText built by other means than ReadText must have
    // an EN entry too.
    return byLanguage.find(std::string_view("EN"))->second;
}

// The pointer leads into the vector, so it is good only while this Console lives and the list is
// not changed. An unknown id gives nullptr.
const AchievementDefinition* Console::FindAchievement(std::string_view id) const {
    for (const auto& achievement : achievements)
        if (achievement.id == id) return &achievement;
    return nullptr;
}

const LeaderboardDefinition* Console::FindLeaderboard(std::string_view id) const {
    for (const auto& leaderboard : leaderboards)
        if (leaderboard.id == id) return &leaderboard;
    return nullptr;
}

std::optional<Console> Console::Parse(std::string_view text, std::string* error) {
    // With false as the last argument, bad JSON gives a discarded value instead of an exception.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    Console console;
    std::set<std::string> seen;
    // Both lists must be present, though either may be empty.
    for (const char* list : {"achievements", "leaderboards"}) {
        const auto it = document.find(list);
        if (it == document.end() || !it->is_array()) {
            *error = std::string("\"") + list + "\" must be a list";
            return std::nullopt;
        }
        for (const auto& entry : *it) {
            if (!entry.is_object()) {
                *error = std::string("entries of \"") + list + "\" must be objects";
                return std::nullopt;
            }
            if (std::string_view(list) == "achievements") {
                AchievementDefinition achievement;
                // The || stops at the first reader that fails, so error keeps that reader's
                // reason.
                if (!ReadId(entry, seen, achievement.id, error) ||
                    !ReadText(entry, "name", achievement.name, error) ||
                    !ReadText(entry, "description", achievement.description, error))
                    return std::nullopt;
                console.achievements.push_back(std::move(achievement));
            } else {
                LeaderboardDefinition leaderboard;
                if (!ReadId(entry, seen, leaderboard.id, error) ||
                    !ReadText(entry, "name", leaderboard.name, error))
                    return std::nullopt;
                console.leaderboards.push_back(std::move(leaderboard));
            }
        }
    }
    return console;
}

std::optional<Console> Console::Load(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read console file " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Parse writes to a local reason so that the path can be put in front of it; on success error
    // is left untouched.
    std::string reason;
    auto console = Parse(text.str(), &reason);
    if (!console) *error = "console file " + path + ": " + reason;
    return console;
}

}  // namespace pimoly::server
