/*
 * Replaces a file by writing a fresh temporary, closing it and renaming it over the target. A
 * failure up to the rename removes the temporary and leaves the target untouched; what follows the
 * rename can't change the result.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

namespace engine {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal arrived before any byte was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A write may take only part of the bytes; the rest goes round again.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncFolderOf(const std::string& path) {
    // Made whole rather than assigned ".": GCC 12 at -O3 takes that assignment for an overlapping copy
    // (-Wrestrict, a false positive).
    const std::string parent = std::filesystem::path(path).parent_path().string();
    // A bare name such as "save.json" has no parent part, so its folder is the current one.
    const std::string folder = parent.empty() ? std::string(".") : parent;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, ReplaceFileOptions options) {
    static std::atomic<unsigned> serial{0};
    const std::string temporary =
        path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(options.mode));
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    // Flushed before the rename, or a power cut could leave the final name on incomplete content.
    if (ok && options.durable) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (options.durable) SyncFolderOf(path);
    KeepDataFolder();
    return true;
}

#if !defined(__EMSCRIPTEN__)
void KeepDataFolder() {}
#endif

}  // namespace engine
