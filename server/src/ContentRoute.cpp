#include "ContentRoute.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <httplib.h>

#include "FolderFile.h"

#ifndef PIMOLY_SERVER_FALLBACK_ORIGIN
#error "PIMOLY_SERVER_FALLBACK_ORIGIN must come from the build settings"
#endif

namespace pimoly::server {
namespace {

namespace fs = std::filesystem;

// Longer than any host name with a port.
constexpr size_t kMaxHostLength = 261;

bool EndsWithJson(std::string_view path) {
    constexpr std::string_view kJson = ".json";
    if (path.size() <= kJson.size()) return false;
    const std::string_view tail = path.substr(path.size() - kJson.size());
    for (size_t i = 0; i < kJson.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(tail[i]))) != kJson[i]) return false;
    return true;
}

// The file a decoded request path names inside the folder, or empty (see FileInFolder).
fs::path FileFor(const fs::path& root, std::string_view path) {
    const std::string_view prefix = kContentPrefix;
    if (path.size() <= prefix.size() + 1 || path.substr(0, prefix.size()) != prefix ||
        path[prefix.size()] != '/')
        return {};
    return FileInFolder(root, path.substr(prefix.size() + 1));
}

}  // namespace

std::string ContentOrigin(std::string_view host) {
    bool plain = !host.empty() && host.size() <= kMaxHostLength && host.front() != ':';
    for (const char c : host) {
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == ':' || c == '-');
    }
    return plain ? "https://" + std::string(host) : std::string(PIMOLY_SERVER_FALLBACK_ORIGIN);
}

std::string ExpandOrigin(std::string_view text, std::string_view origin) {
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at; (at = text.find(kOriginPlaceholder, from)) != std::string_view::npos;) {
        out.append(text, from, at - from);
        out.append(origin);
        from = at + kOriginPlaceholder.size();
    }
    out.append(text, from);
    return out;
}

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
    // JSON documents are answered before the mount point, with the origin filled in; anything this does
    // not find is left to the mount point, which answers it as it would any other file.
    const fs::path root = fs::canonical(dir, ec);
    if (ec) {
        *error = "cannot serve content folder " + dir + ": " + ec.message();
        return false;
    }
    http.set_pre_routing_handler([root](const httplib::Request& req, httplib::Response& res) {
        using Answer = httplib::Server::HandlerResponse;
        if ((req.method != "GET" && req.method != "HEAD") || !EndsWithJson(req.path))
            return Answer::Unhandled;
        const fs::path file = FileFor(root, req.path);
        if (file.empty()) return Answer::Unhandled;
        std::ifstream in(file, std::ios::binary);
        if (!in) return Answer::Unhandled;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        res.status = 200;
        res.set_header("Cache-Control", "no-cache");
        res.set_content(ExpandOrigin(text, ContentOrigin(req.get_header_value("Host"))), "application/json");
        return Answer::Handled;
    });
    return true;
}

}  // namespace pimoly::server
