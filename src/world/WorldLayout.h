#pragma once

namespace pimoly {

// The world's layout, shared by the scene data and whoever needs to know where the ground is.
namespace world_layout {
inline constexpr int kPresetCount = 3;
inline constexpr int kBlocksPerPreset = 12;
inline constexpr float kBlockSize = 1.04f;
// Block centres sit at local y -4.11 of a preset at world y 0, so the ground's top is at y -3.47.
inline constexpr float kGroundTopY = -3.47f;
inline constexpr float kBlockHalfHeight = 0.64f;
// Standing obstacles, from the ground up, and the hanging one, from its bottom edge.
inline constexpr float kObstacleWidth = 0.5f;
inline constexpr float kObstacleHeights[3] = {0.45f, 0.75f, 1.05f};
inline constexpr float kHangingBottomY = -0.45f;
inline constexpr float kHangingHeight = 0.7f;
// Coins of an item slot, local to the slot (the slot sits 2.936 above its block's centre).
inline constexpr float kCoinHighY = 0.5f;
inline constexpr float kCoinSize = 0.4f;
}  // namespace world_layout

}  // namespace pimoly
