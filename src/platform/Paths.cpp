#include "platform/Paths.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace engine {

namespace {
std::string& AssetRootSlot() {
    static std::string root = PIMOLY_ASSET_DIR;
    return root;
}
std::string& DataDirSlot() {
    static std::string dir;
    return dir;
}
}  // namespace

const std::string& Paths::AssetRoot() {
    return AssetRootSlot();
}

const std::string& Paths::GeneratedAssetRoot() {
    static const std::string root = PIMOLY_GENERATED_ASSET_DIR;
    return root;
}

void Paths::SetAssetRoot(std::string dir) {
    AssetRootSlot() = std::move(dir);
}

const std::string& Paths::DataDir() {
    std::string& dir = DataDirSlot();
    if (dir.empty()) {
        if (char* pref = SDL_GetPrefPath("pimoly", "pimoly")) {
            dir = pref;
            SDL_free(pref);
            while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        } else {
            dir = ".";
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

void Paths::SetDataDir(std::string dir) {
    DataDirSlot() = std::move(dir);
}

std::string Paths::FindAsset(const std::string& relativePath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const std::string* root : {&GeneratedAssetRoot(), &AssetRoot()}) {
        fs::path p = fs::path(*root) / relativePath;
        if (fs::exists(p, ec)) return p.string();
    }
    return {};
}

}  // namespace engine
