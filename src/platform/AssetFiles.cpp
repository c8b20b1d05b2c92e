/*
 * Reads packaged files whole through SDL streams and finds the files a folder holds. Read and
 * IsFile both go through Open and close the stream they get. List asks Read for the folder's index
 * first and walks the directory only when that gives nothing; both ways end in the same sort, so
 * the order doesn't depend on the source. No state is kept between calls.
 */
#include "platform/AssetFiles.h"

#include <SDL_rwops.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {

SDL_RWops* AssetFiles::Open(const std::string& path) {
    if (path.empty()) return nullptr;
    return SDL_RWFromFile(path.c_str(), "rb");
}

std::optional<std::string> AssetFiles::Read(const std::string& path) {
    SDL_RWops* in = Open(path);
    if (!in) return std::nullopt;
    std::string bytes;
    const Sint64 size = SDL_RWsize(in);
    bool complete = true;
    if (size >= 0) {
        // Streams may give fewer bytes a call than asked for (a compressed entry of a phone package).
        bytes.resize(static_cast<size_t>(size));
        size_t done = 0;
        // n starts at 1 only to let the first round run; afterwards it is the last read's count,
        // and 0 ends the loop. With a size of 10 and reads of 6 and 4, done reaches 10; a read of
        // 0 at 6 leaves complete false.
        for (size_t n = 1; done < bytes.size() && n > 0; done += n)
            n = SDL_RWread(in, bytes.data() + done, 1, bytes.size() - done);
        complete = done == bytes.size();
    } else {
        // A stream that can't tell its size is read to its end.
        char buffer[16 * 1024];
        for (size_t n; (n = SDL_RWread(in, buffer, 1, sizeof buffer)) > 0;) bytes.append(buffer, n);
    }
    SDL_RWclose(in);
    if (!complete) return std::nullopt;
    return bytes;
}

bool AssetFiles::IsFile(const std::string& path) {
    std::error_code ec;
    // A folder opens as a stream on Linux; it is not a file.
    if (std::filesystem::is_directory(path, ec)) return false;
    SDL_RWops* in = Open(path);
    if (!in) return false;
    SDL_RWclose(in);
    return true;
}

bool AssetFiles::IsFolder(const std::string& path) {
    // Without this check an empty path would look for the index at the root, "/index.txt".
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) || IsFile(path + "/" + kIndexFile);
}

std::optional<std::vector<std::string>> AssetFiles::List(const std::string& folder) {
    if (folder.empty()) return std::nullopt;
    std::vector<std::string> names;
    if (const std::optional<std::string> index = Read(folder + "/" + kIndexFile)) {
        size_t start = 0;
        while (start < index->size()) {
            // For "a.png\r\nb.png" the first end is 6 and start becomes 7; the last line has no
            // newline, so end is the size, 12, and start 13 ends the loop.
            size_t end = index->find('\n', start);
            if (end == std::string::npos) end = index->size();
            std::string name = index->substr(start, end - start);
            if (!name.empty() && name.back() == '\r') name.pop_back();
            // A name is one segment: an index never reaches outside its folder.
            if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                name.find('\\') == std::string::npos && name != kIndexFile)
                names.push_back(std::move(name));
            start = end + 1;
        }
    } else {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            std::string name = it->path().filename().string();
            if (name != kIndexFile) names.push_back(std::move(name));
        }
        // Set when opening the folder or a step through it failed; a partial list is dropped.
        if (ec) return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace engine
