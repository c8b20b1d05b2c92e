#pragma once

#include <optional>
#include <string>
#include <vector>

struct SDL_RWops;

namespace engine {

// Packaged files are read through SDL's streams and never through the file system directly: on the
// desktop a stream is a file, on Android an entry of the app package's assets (a path relative to the
// package). Android's asset manager opens entries but cannot list folders, so a folder that is loaded by
// listing it (an atlas) carries an index file naming its files; installed trees and phone packages have
// one in every folder (cmake/FolderIndex.cmake writes them), the source tree has none and is listed.
class AssetFiles {
  public:
    static constexpr const char* kIndexFile = "index.txt";

    // A stream of the file for reading, or null when it can't be opened. The caller closes it (or hands
    // it to a loader that does).
    static SDL_RWops* Open(const std::string& path);
    // The file's bytes; nullopt when it can't be opened or read.
    static std::optional<std::string> Read(const std::string& path);
    // Whether the file opens.
    static bool IsFile(const std::string& path);
    // Whether the folder has an index or, where folders can be listed, exists.
    static bool IsFolder(const std::string& path);
    // The names of the folder's files (not its subfolders), sorted by byte value: from its index when it
    // has one, else from listing it. Nullopt when it is no folder.
    static std::optional<std::vector<std::string>> List(const std::string& folder);
};

}  // namespace engine
