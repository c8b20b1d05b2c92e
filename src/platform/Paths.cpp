/*
 * Decides where the assets and the writable data live, and turns relative asset names into paths.
 * The asset roots and the data folder sit in function-local statics that the getters and setters
 * share. The roots are searched for on first use, and the data folder gets its default when first
 * asked for while empty. FindAsset then tries the roots in order.
 */
#include "platform/Paths.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/AssetFiles.h"

namespace engine {

namespace {

// The two folders assets are read from. They are the same folder unless a marker file or
// SetAssetRoots names a separate one for generated assets.
struct Roots {
    std::string assets;
    std::string generated;
};

// The first call from anywhere runs the search, even one from a setter, whose value then replaces
// what was found.
Roots& AssetRootsSlot() {
    // Unless start-up chose them, the roots of wherever this executable runs from (a test or benchmark
    // in the build tree); none when nothing holds the assets.
    static Roots roots = [] {
        std::string ignored;
        const auto found = Paths::LocateAssets({}, &ignored);
        return found ? Roots{found->assets, found->generated} : Roots{};
    }();
    return roots;
}

std::string& DataDirSlot() {
    static std::string dir;
    return dir;
}

std::string Join(const std::string& root, const std::string& relative) {
#if defined(__ANDROID__)
    // The package's assets: entries are named relative to the package.
    if (root.empty()) return relative;
#endif
    if (root.empty()) return {};
    // Both "/a" and "/a/" joined with "b" give "/a/b". An empty root has already returned an empty
    // path above, so it can't turn into "/b" at the top of the file system.
    return root.back() == '/' ? root + relative : root + "/" + relative;
}

std::string Trimmed(std::string text) {
    // Strips any run of these from the end: "/srv/a/ \r" becomes "/srv/a". Marker files with
    // Windows line ends therefore read correctly.
    while (!text.empty() && (text.back() == '/' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

[[maybe_unused]] std::string BaseFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string folder = Trimmed(base);
    SDL_free(base);
    return folder;
}

// The build tree's marker: "assets=DIR" and "generated=DIR" lines. (A phone or a page has no build tree.)
[[maybe_unused]] std::optional<Roots> ReadMarker(const std::string& file) {
    const std::optional<std::string> text = AssetFiles::Read(file);
    if (!text) return std::nullopt;
    Roots roots;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        // A last line without a newline runs to the end of the text; start then lands past the end
        // and the loop stops.
        if (end == std::string::npos) end = text->size();
        const std::string line = Trimmed(text->substr(start, end - start));
        // 7 is the length of "assets=", as 10 is of "generated=" below. If a key is repeated, the
        // later line wins.
        if (line.starts_with("assets=")) roots.assets = line.substr(7);
        if (line.starts_with("generated=")) roots.generated = line.substr(10);
        start = end + 1;
    }
    // A marker that names only the assets folder uses it for both roots.
    if (roots.generated.empty()) roots.generated = roots.assets;
    return roots;
}

}  // namespace

const std::string& Paths::AssetRoot() {
    return AssetRootsSlot().assets;
}

const std::string& Paths::GeneratedAssetRoot() {
    return AssetRootsSlot().generated;
}

void Paths::SetAssetRoot(std::string dir) {
    // The generated root stays as it was; SetAssetRoots changes both.
    AssetRootsSlot().assets = std::move(dir);
}

void Paths::SetAssetRoots(std::string assets, std::string generated) {
    AssetRootsSlot() = {std::move(assets), std::move(generated)};
}

bool Paths::HoldsAssets(const std::string& root) {
#if defined(__ANDROID__)
    if (root.empty()) return AssetFiles::IsFile("locale/locale.json");
#endif
    // This one file stands for the whole set: a folder without it is not taken as an asset root.
    return !root.empty() && AssetFiles::IsFile(Join(root, "locale/locale.json"));
}

// Tries the given folder, then the environment variable, then the platform's own place. A folder
// named by either of the first two ends the search even when it holds no assets, so a mistyped one
// is reported instead of silently passed over. Failures write through error, so it must not be
// null.
std::optional<Paths::AssetLocation> Paths::LocateAssets(const std::string& given, std::string* error) {
    const auto named = [&](const std::string& dir, const std::string& by) -> std::optional<AssetLocation> {
        const std::string root = Trimmed(dir);
        if (HoldsAssets(root)) return AssetLocation{root, root, by};
        *error = "no game assets in " + dir + " (from " + by + "): it has no locale/locale.json";
        return std::nullopt;
    };
    if (!given.empty()) return named(given, "--assets");
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv(kAssetsVariable); env && *env) return named(env, kAssetsVariable);
#if defined(__ANDROID__)
    if (HoldsAssets({})) return AssetLocation{{}, {}, "the app package"};
    *error = "no game assets in the app package";
    return std::nullopt;
#elif defined(__EMSCRIPTEN__)
    // The page's packed files: the assets are at /assets of its file system.
    if (HoldsAssets("/assets")) return AssetLocation{"/assets", "/assets", "the page's packed files"};
    *error = "no game assets in the page's packed files (/assets)";
    return std::nullopt;
#else
    const std::string base = BaseFolder();
    if (base.empty()) {
        *error = std::string("can't tell where the executable is (") + SDL_GetError() +
                 "); give the assets folder with --assets DIR";
        return std::nullopt;
    }
    for (const std::string& candidate : {base + "/assets", base + "/../share/pimoly/assets"}) {
        if (!HoldsAssets(candidate)) continue;
        std::error_code ec;
        // Resolves the "..": "/usr/bin/../share/pimoly/assets" becomes "/usr/share/pimoly/assets"
        // when no links are involved. If that fails, the candidate is used as it is, since it has
        // just been found to hold the assets.
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(candidate, ec);
        const std::string root = ec ? candidate : canonical.string();
        return AssetLocation{root, root, "the executable's folder"};
    }
    const std::string marker = base + "/" + kMarkerFile;
    // A marker that can be read settles the matter: if its folder holds no assets the search fails
    // here, and only an unreadable marker leads to the last message.
    if (const std::optional<Roots> roots = ReadMarker(marker)) {
        if (HoldsAssets(roots->assets)) return AssetLocation{roots->assets, roots->generated, marker};
        *error = "no game assets in " + roots->assets + " (named by " + marker + ")";
        return std::nullopt;
    }
    *error = "no game assets next to " + base +
             " (looked for assets/ and ../share/pimoly/assets/); give the "
             "folder with --assets DIR or " +
             kAssetsVariable;
    return std::nullopt;
#endif
}

const std::string& Paths::DataDir() {
    std::string& dir = DataDirSlot();
    // Empty means not chosen yet, so SetDataDir with an empty string brings the default back at
    // the next call.
    if (dir.empty()) {
        if (char* pref = SDL_GetPrefPath("pimoly", "pimoly")) {
            dir = pref;
            SDL_free(pref);
            while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        } else {
            // Not assigned ".": GCC 12 at -O3 takes that for an overlapping copy (-Wrestrict, a false
            // positive).
            dir = std::string(".");
        }
    }
    std::error_code ec;
    // Runs at each call, so a folder set later or deleted meanwhile is made again. A failure is
    // ignored and the path still returned; the caller's own write then reports it.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

void Paths::SetDataDir(std::string dir) {
    DataDirSlot() = std::move(dir);
}

std::string Paths::FindAsset(const std::string& relativePath) {
    const Roots& roots = AssetRootsSlot();
    // Generated assets come first, so a generated file hides one of the same name in the assets
    // folder. The result is empty when neither root has it.
    for (const std::string* root : {&roots.generated, &roots.assets}) {
        const std::string path = Join(*root, relativePath);
        if (path.empty()) continue;
        if (AssetFiles::IsFile(path) || AssetFiles::IsFolder(path)) return path;
    }
    return {};
}

}  // namespace engine
