#pragma once

#include <string>

#include "platform/Paths.h"

namespace testsupport {

// The tests' own files (small atlases, animation controllers) live in tests/data, never among the game's
// assets, so nothing of them is installed or packaged.
inline std::string TestDataPath(const std::string& relative) {
    return std::string(PIMOLY_TEST_DATA_DIR) + "/" + relative;
}

// While alive, resource paths resolve against tests/data instead of the game's assets (both roots, as the
// generated one is looked in first), so a test reads its fixtures through the same loader the game uses.
// Restores the roots it found; one at a time, as the roots are process-wide.
class TestDataAsAssets {
  public:
    TestDataAsAssets() { engine::Paths::SetAssetRoots(PIMOLY_TEST_DATA_DIR, PIMOLY_TEST_DATA_DIR); }
    ~TestDataAsAssets() { engine::Paths::SetAssetRoots(assets_, generated_); }
    TestDataAsAssets(const TestDataAsAssets&) = delete;
    TestDataAsAssets& operator=(const TestDataAsAssets&) = delete;

  private:
    std::string assets_ = engine::Paths::AssetRoot();
    std::string generated_ = engine::Paths::GeneratedAssetRoot();
};

}  // namespace testsupport
