#pragma once

#include <string>
#include <string_view>

namespace engine {

struct ReplaceFileOptions {
    // The new file's permissions, before the process's umask.
    unsigned mode = 0666;
    // Flushes the file to the disk before the rename and the folder after it, so the new content
    // survives a power cut once the call returns.
    bool durable = false;
};

// Writes `bytes` under a temporary name beside `path` and renames it over `path`, so a reader sees the
// old file or the new one whole, never half of one. The temporary name is unique to the process and the
// call, so two writers of one file do not meet. False, with no temporary left, when any step fails.
bool ReplaceFile(const std::string& path, std::string_view bytes, ReplaceFileOptions options = {});

}  // namespace engine
