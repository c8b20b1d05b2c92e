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

// Makes the data folder's writes so far outlast the process where the platform keeps files apart from
// the program: a web page writes its folder back to the browser's storage (soon after, between frames).
// Nothing elsewhere, where a written file is on disk already. Call it after a save.
void KeepDataFolder();

}  // namespace engine
