#pragma once

#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` under a temporary name beside `path` and renames it over `path`, so a reader sees the
// old file or the new one whole, never half of one. The temporary name is unique to the process and the
// call, so two writers of one file do not meet. False, with no temporary left, when any step fails.
bool ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace engine
