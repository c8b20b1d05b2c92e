#pragma once

#include <filesystem>
#include <string_view>

namespace pimoly::server {

// The regular file a decoded request path, relative to root ("a/b.png"), names inside root (a canonical
// folder), or empty: no piece may climb, be hidden or be empty, and the file must still lie in root once
// links are followed. Both file routes go through this, so a path one refuses the other refuses too.
std::filesystem::path FileInFolder(const std::filesystem::path& root, std::string_view relative);

}  // namespace pimoly::server
