/*
 * Turns resource paths into atlases, sprites, fonts and text. FindFile and FindFolder check a path
 * with IsResourcePath, resolve it through Paths::FindAsset and confirm through AssetFiles what is
 * there; the loaders work on that result and give null or no text when it is empty. Fonts branch
 * further: a folder goes to LoadBitmapFont, a .json list to LoadFontList. The atlas functions
 * share one table of weak pointers, keyed by the folder found and guarded by its mutex, while
 * sprites, fonts and text don't use that table.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/AssetFiles.h"
#include "platform/Paths.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// An unreadable file and malformed JSON end the same way, as a discarded value: the false argument
// turns parse exceptions off. Callers need just is_object(), which is false for a discarded value.
nlohmann::json ParseJsonFile(const fs::path& file) {
    const std::optional<std::string> text = AssetFiles::Read(file.string());
    if (!text) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(*text, nullptr, false);
}

bool IsRegularFile(const fs::path& file) {
    return AssetFiles::IsFile(file.string());
}

// Bitmap font: the glyph map of the folder over the folder's images.
std::shared_ptr<const Font> LoadBitmapFont(std::string_view name, const fs::path& folder) {
    const fs::path mapFile = folder / Resources::kGlyphMapFile;
    auto report = [&](const char* what) {
        std::fprintf(stderr, "Resources: bitmap font %s: %s\n", folder.string().c_str(), what);
    };
    const nlohmann::json map = ParseJsonFile(mapFile);
    if (!map.is_object()) {
        // A discarded map doesn't tell a missing file from a broken one, so the file is looked up
        // again to choose the message.
        report(IsRegularFile(mapFile) ? "glyphs.json is not a JSON object" : "no glyphs.json");
        return nullptr;
    }
    const auto glyphs = map.find("glyphs");
    if (glyphs == map.end() || !glyphs->is_object()) {
        report("glyphs.json has no \"glyphs\" object");
        return nullptr;
    }
    std::shared_ptr<const SpriteAtlas> images = SpriteAtlas::LoadFolder(folder.string());
    if (!images) return nullptr;

    std::map<char32_t, BitmapGlyph> table;
    float tallest = 0.0f;
    for (const auto& [key, value] : glyphs->items()) {
        // The key is counted in code points, not bytes: "€" is three bytes in UTF-8 but one
        // character here, while "ab" is two and is skipped, leaving the other glyphs to load.
        const std::u32string characters = DecodeUtf8(key);
        if (characters.size() != 1) {
            report(("glyph key \"" + key + "\" is not one character").c_str());
            continue;
        }
        std::string spriteName;
        std::optional<float> advance;
        if (value.is_string()) {
            spriteName = value.get<std::string>();
        } else if (value.is_object()) {
            if (const auto s = value.find("sprite"); s != value.end() && s->is_string()) {
                spriteName = s->get<std::string>();
            }
            // A negative advance counts as not given, so a glyph with a sprite falls back to the
            // sprite's width.
            if (const auto a = value.find("advance");
                a != value.end() && a->is_number() && a->get<float>() >= 0) {
                advance = a->get<float>();
            }
        }
        BitmapGlyph glyph;
        if (!spriteName.empty()) {
            glyph.sprite = images->Get(spriteName);
            // A sprite that is named but missing drops the glyph, even if it has an advance.
            if (!glyph.sprite) {
                report(("glyph \"" + key + "\" names the missing sprite \"" + spriteName + "\"").c_str());
                continue;
            }
            tallest = std::max(tallest, glyph.sprite->designSize().y);
        }
        // Values of other types and objects with neither field usable end up here. Past this check
        // at least one of the two is set, which the fallback to the sprite's width relies on. A
        // space given as { "advance": 20 } passes with a null sprite and advance 20.
        if (!glyph.sprite && !advance) {
            report(("glyph \"" + key + "\" has neither a sprite nor an advance").c_str());
            continue;
        }
        glyph.advance = advance ? *advance : glyph.sprite->designSize().x;
        table.emplace(characters.front(), std::move(glyph));
    }
    if (table.empty()) {
        report("no usable glyphs");
        return nullptr;
    }
    // With sprites 40 and 52 high the default is 52. A "lineHeight" of 64 replaces it, while 0, a
    // negative number or a non-number leaves 52.
    float lineHeight = tallest;
    if (const auto h = map.find("lineHeight"); h != map.end() && h->is_number() && h->get<float>() > 0) {
        lineHeight = h->get<float>();
    }
    float spacing = 0.0f;
    if (const auto s = map.find("spacing"); s != map.end() && s->is_number()) spacing = s->get<float>();
    return Font::Bitmap(std::string(name), std::move(images), std::move(table), lineHeight, spacing);
}

// A font that names its files: the first one present on this machine.
std::shared_ptr<const Font> LoadFontList(std::string_view name, const fs::path& listFile) {
    const nlohmann::json list = ParseJsonFile(listFile);
    const auto files = list.is_object() ? list.find("files") : list.end();
    if (!list.is_object() || files == list.end() || !files->is_array()) {
        std::fprintf(stderr, "Resources: %s has no \"files\" list\n", listFile.string().c_str());
        return nullptr;
    }
    for (const auto& entry : *files) {
        if (!entry.is_string()) continue;
        fs::path file(entry.get<std::string>());
        if (file.empty()) continue;
        // A relative name is resolved against the list's own folder, so "a.ttf" in font/main.json
        // means font/a.ttf.
        if (file.is_relative()) file = listFile.parent_path() / file;
        // Presence alone decides: the first file found goes to Font::TrueType and its result is
        // returned, without trying later entries.
        if (IsRegularFile(file)) return Font::TrueType(std::string(name), file.string());
    }
    return nullptr;
}

}  // namespace

bool Resources::IsResourcePath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos ||
        path.find('\\') != std::string_view::npos) {
        return false;
    }
    // Walks the segments between slashes. A leading, trailing or doubled slash yields an empty
    // segment, so "/a", "a/" and "a//b" fail; in "a/../b" the first segment passes and the second
    // fails. For the last segment end is npos, which substr takes as "up to the end".
    size_t start = 0;
    while (true) {
        const size_t end = path.find('/', start);
        const std::string_view segment =
            path.substr(start, end == std::string_view::npos ? end : end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string_view Resources::NameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string Resources::FindFile(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!IsResourcePath(path)) return {};
    // The order of the extensions is the priority. A folder that happens to be called main.ttf is
    // passed over, since only regular files count.
    for (const std::string_view extension : extensions) {
        std::string candidate(path);
        candidate += extension;
        std::string file = Paths::FindAsset(candidate);
        if (!file.empty() && IsRegularFile(file)) return file;
    }
    return {};
}

std::string Resources::FindFolder(std::string_view path) {
    if (!IsResourcePath(path)) return {};
    std::string folder = Paths::FindAsset(std::string(path));
    if (folder.empty() || !AssetFiles::IsFolder(folder)) return {};
    return folder;
}

namespace {

// Atlases alive somewhere, by folder. Weak, so the table never keeps one alive itself.
struct LiveAtlases {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<SpriteAtlas>, std::less<>> byFolder;

    static LiveAtlases& Shared() {
        static LiveAtlases live;
        return live;
    }
    // The caller must hold the mutex.
    void DropExpired() {
        std::erase_if(byFolder, [](const auto& entry) { return entry.second.expired(); });
    }
};

}  // namespace

std::shared_ptr<SpriteAtlas> Resources::LoadAtlas(std::string_view path) {
    const std::string folder = FindFolder(path);
    if (folder.empty()) return nullptr;
    LiveAtlases& live = LiveAtlases::Shared();
    // Held through the load below as well, so two threads asking for the same folder can't read it
    // at the same time. std::mutex isn't recursive, so LoadFolder must not call back into the
    // functions that take this lock.
    std::lock_guard lock(live.mutex);
    if (const auto it = live.byFolder.find(folder); it != live.byFolder.end()) {
        // An entry outlives its atlas until it is pruned. lock() either takes a share in a living
        // atlas or gives null, with no gap in which the last holder could let go.
        if (auto atlas = it->second.lock()) return atlas;
    }
    live.DropExpired();
    auto atlas = SpriteAtlas::LoadFolder(folder);
    // A failed load leaves no entry, so the next call tries the folder again.
    if (atlas) live.byFolder[folder] = atlas;
    return atlas;
}

void Resources::UnloadAtlas(std::string_view path) {
    const std::string folder = FindFolder(path);
    LiveAtlases& live = LiveAtlases::Shared();
    std::lock_guard lock(live.mutex);
    if (!folder.empty()) live.byFolder.erase(folder);
    live.DropExpired();
}

size_t Resources::LiveAtlasCount() {
    LiveAtlases& live = LiveAtlases::Shared();
    std::lock_guard lock(live.mutex);
    // Dead atlases leave their entries behind, so the size is right only after pruning.
    live.DropExpired();
    return live.byFolder.size();
}

std::shared_ptr<const Sprite> Resources::LoadSprite(std::string_view path) {
    const std::string file = FindFile(path, {".svg", ".png"});
    if (file.empty()) return nullptr;
    const fs::path source(file);
    // The atlas is loaded with the full file name but asked for the sprite without the extension:
    // back_01.png gives back_01.
    const std::shared_ptr<SpriteAtlas> atlas =
        SpriteAtlas::LoadFile(source.parent_path().string(), source.filename().string());
    return atlas ? atlas->Get(source.stem().string()) : nullptr;
}

std::shared_ptr<const Font> Resources::LoadFont(std::string_view path) {
    const std::string_view name = NameOf(path);
    // The first form that exists decides: a folder whose glyph map is unusable gives null, even if
    // a .ttf of the same name lies beside it.
    if (const std::string folder = FindFolder(path); !folder.empty()) return LoadBitmapFont(name, folder);
    if (const std::string file = FindFile(path, {".ttf", ".otf", ".ttc"}); !file.empty()) {
        return Font::TrueType(std::string(name), file);
    }
    if (const std::string list = FindFile(path, {".json"}); !list.empty()) return LoadFontList(name, list);
    return nullptr;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    const std::string file = FindFile(path, {".json", ".txt"});
    if (file.empty()) return std::nullopt;
    return AssetFiles::Read(file);
}

}  // namespace engine
