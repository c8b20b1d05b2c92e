/*
 * Resolves a relative request path to a real file in two stages: the text of each piece is checked
 * first, then the resolved location is compared with the root.
 */
#include "FolderFile.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace pimoly::server {

namespace fs = std::filesystem;

fs::path FileInFolder(const fs::path& root, std::string_view relative) {
    fs::path file = root;
    while (true) {
        const size_t slash = relative.find('/');
        // "a/b.png" gives "a", then "b.png"; a doubled or trailing slash gives an empty piece,
        // which is refused.
        const std::string_view piece = relative.substr(0, slash);
        // A leading dot also covers "." and ".."; hidden files are never part of what a folder publishes.
        if (piece.empty() || piece.front() == '.' || piece.find('\\') != std::string_view::npos ||
            piece.find('\0') != std::string_view::npos)
            return {};
        file /= std::string(piece);
        if (slash == std::string_view::npos) break;
        relative = relative.substr(slash + 1);
    }
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    if (ec || !fs::is_regular_file(real, ec)) return {};
    const auto [inRoot, inFile] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (inRoot != root.end()) return {};
    return real;
}

}  // namespace pimoly::server
