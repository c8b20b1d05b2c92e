#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "persistence/CryptoManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveLoad.h"
#include "platform/Paths.h"
#include "platform/World.h"

namespace savetest {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> Encrypt(const std::string& text) {
    return pimoly::CryptoManager::instance().EncryptStringToBytes(text).value();
}

// The record a file holds, or nothing when it does not decrypt and parse.
inline std::optional<pimoly::SaveData> ReadRecord(const std::filesystem::path& path) {
    const auto text = pimoly::CryptoManager::instance().DecryptStringFromBytes(ReadBytes(path));
    if (!text) return std::nullopt;
    return pimoly::SaveData::FromJson(*text);
}

// Each test gets its own data folder, a fresh live record and a live world (the save reads the game's clock
// through the current world, which must never be a destroyed one).
class SaveFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pimoly-save-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::Paths::SetDataDir(dir_.string());
        pimoly::SaveLoad::savedGame = pimoly::SaveData{};
        pimoly::SaveLoad::SetCloudUpload(nullptr);
        world_ = std::make_unique<engine::World>();
    }
    void TearDown() override {
        world_.reset();
        pimoly::SaveLoad::SetCloudUpload(nullptr);
        engine::Paths::SetDataDir("");
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path SaveFile() const { return pimoly::SaveLoad::SavePath(); }

    // A new start of the application: the old scene goes, a new controller loads the file (or sets its
    // first-start defaults) when it is created.
    pimoly::GameController& StartGame() {
        world_.reset();
        pimoly::SaveLoad::savedGame = pimoly::SaveData{};
        world_ = std::make_unique<engine::World>();
        engine::GameObject* object = world_->CreateGameObject("GameController");
        return *object->AddComponent<pimoly::GameController>();
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace savetest
