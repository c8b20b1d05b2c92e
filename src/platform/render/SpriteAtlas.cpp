#include "platform/render/SpriteAtlas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

namespace fs = std::filesystem;

struct SpriteSettings {
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = SpriteAtlas::kDefaultPixelsPerUnit;
};

nlohmann::json ReadSettingsFile(const fs::path& folder) {
    const fs::path file = folder / "atlas.json";
    std::error_code ec;
    if (!fs::exists(file, ec)) return nlohmann::json::object();
    std::ifstream in(file);
    nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    if (!settings.is_object()) {
        std::fprintf(stderr, "SpriteAtlas: %s is not a JSON object; using defaults\n", file.string().c_str());
        return nlohmann::json::object();
    }
    return settings;
}

SpriteSettings SettingsFor(const nlohmann::json& all, const std::string& name, const std::string& folder) {
    SpriteSettings settings;
    const auto it = all.find(name);
    if (it == all.end()) return settings;
    const nlohmann::json& entry = *it;
    auto warn = [&](const char* what) {
        std::fprintf(stderr, "SpriteAtlas: %s/atlas.json: bad %s for \"%s\"; using the default\n",
                     folder.c_str(), what, name.c_str());
    };
    if (const auto pivot = entry.find("pivot"); pivot != entry.end()) {
        if (pivot->is_array() && pivot->size() == 2 && (*pivot)[0].is_number() && (*pivot)[1].is_number()) {
            settings.pivot = {(*pivot)[0].get<float>(), (*pivot)[1].get<float>()};
        } else {
            warn("pivot");
        }
    }
    if (const auto ppu = entry.find("ppu"); ppu != entry.end()) {
        if (ppu->is_number() && ppu->get<float>() > 0.0f) {
            settings.pixelsPerUnit = ppu->get<float>();
        } else {
            warn("ppu");
        }
    }
    return settings;
}

std::vector<fs::path> ImageFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".svg" || ext == ".png") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());  // the same sprite wins a name clash on every machine
    return files;
}

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFolder(const std::string& folderPath) {
    std::error_code ec;
    if (!fs::is_directory(folderPath, ec)) {
        std::fprintf(stderr, "SpriteAtlas: no folder %s\n", folderPath.c_str());
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>(Private(), folderPath);
    const nlohmann::json settings = ReadSettingsFile(folderPath);
    const std::vector<fs::path> files = ImageFiles(folderPath);
    atlas->sprites_.reserve(files.size());
    atlas->sources_.reserve(files.size());
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        if (atlas->byName_.contains(name)) {
            std::fprintf(stderr, "SpriteAtlas: %s: a sprite named \"%s\" is already loaded\n",
                         file.string().c_str(), name.c_str());
            continue;
        }
        std::optional<ImageSource> source = ImageSource::Load(file);
        if (!source) {
            std::fprintf(stderr, "SpriteAtlas: can't load %s: %s\n", file.string().c_str(), SDL_GetError());
            continue;
        }
        const SpriteSettings s = SettingsFor(settings, name, folderPath);
        const int index = static_cast<int>(atlas->sprites_.size());
        const Vector2 designSize{static_cast<float>(source->designWidth()),
                                 static_cast<float>(source->designHeight())};
        atlas->sprites_.emplace_back(*atlas, index, name, designSize, s.pivot, s.pixelsPerUnit);
        atlas->sources_.push_back(std::move(*source));
        atlas->byName_.emplace(name, index);
    }
    for (const auto& [name, value] : settings.items()) {
        if (!atlas->byName_.contains(name)) {
            std::fprintf(stderr, "SpriteAtlas: %s/atlas.json names \"%s\", which has no image\n",
                         folderPath.c_str(), name.c_str());
        }
    }
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromImage(std::string name, ImageSource source) {
    auto atlas = std::make_shared<SpriteAtlas>(Private(), std::string());
    const Vector2 designSize{static_cast<float>(source.designWidth()),
                             static_cast<float>(source.designHeight())};
    atlas->sprites_.emplace_back(*atlas, 0, name, designSize, Vector2{0.5f, 0.5f}, kDefaultPixelsPerUnit);
    atlas->sources_.push_back(std::move(source));
    atlas->byName_.emplace(std::move(name), 0);
    return atlas;
}

std::shared_ptr<const Sprite> SpriteAtlas::Get(std::string_view name) const {
    const auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    return std::shared_ptr<const Sprite>(shared_from_this(), &sprites_[it->second]);
}

float SpriteAtlas::QuantiseScale(float scale) {
    return std::max(1.0f, std::round(scale / kScaleStep)) * kScaleStep;
}

const PackedAtlas& SpriteAtlas::AtScale(float scale) const {
    const int steps = static_cast<int>(std::lround(QuantiseScale(scale) / kScaleStep));
    auto it = scales_.find(steps);
    if (it == scales_.end()) {
        if (scales_.size() >= kMaxScales) {
            scales_.erase(std::min_element(scales_.begin(), scales_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            }));
        }
        it = scales_.emplace(steps, CachedScale{PackedAtlas::Build(sources_, steps * kScaleStep), 0}).first;
    }
    it->second.lastUse = ++useCounter_;
    return it->second.packed;
}

PackedSprite SpriteAtlas::Packed(const Sprite& sprite, float scale) const {
    if (&sprite.atlas() != this) return {};
    return AtScale(scale).Find(sprite.index());
}

int SpriteAtlas::PageCount(float scale) const {
    return AtScale(scale).pageCount();
}

}  // namespace engine
