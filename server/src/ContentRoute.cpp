#include "ContentRoute.h"

#include <filesystem>

#include <httplib.h>

namespace pimoly::server {

bool MountContent(httplib::Server& http, const std::string& dir, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        *error = "content folder " + dir + " does not exist";
        return false;
    }
    // The mount point decodes the path and refuses any that would climb out of the folder.
    if (!http.set_mount_point(kContentPrefix, dir, {{"Cache-Control", "no-cache"}})) {
        *error = "cannot serve content folder " + dir;
        return false;
    }
    return true;
}

}  // namespace pimoly::server
