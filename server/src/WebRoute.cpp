#include "WebRoute.h"

#include <zlib.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "FolderFile.h"

namespace pimoly::server {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotInstalled =
    "the web build is not installed here; build it with scripts/build-web.sh";
// The folder is some 10-20 MB; past this the kept copies start over rather than grow with old builds.
constexpr size_t kMaxCachedBytes = size_t{256} << 20;

struct FileType {
    std::string_view extension;
    std::string_view contentType;
    bool compressible;
};
constexpr FileType kFileTypes[] = {
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".json", "application/json", true},
    {".webmanifest", "application/manifest+json", true},
    {".css", "text/css", true},
    {".svg", "image/svg+xml", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".png", "image/png", false},
    {".ico", "image/x-icon", false},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

const FileType* TypeOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return nullptr;
    const std::string extension = Lower(name.substr(dot));
    for (const FileType& type : kFileTypes)
        if (type.extension == extension) return &type;
    return nullptr;
}

// Compressed once per file version and kept, so the level can be the best one.
std::shared_ptr<const std::string> Gzip(const std::string& data) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;
    auto out = std::make_shared<std::string>(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out->data());
    z.avail_out = static_cast<uInt>(out->size());
    const int result = deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END ? out : nullptr;
}

// Size and modification time: what tells one build's file from the next.
struct Stamp {
    uintmax_t size = 0;
    int64_t modified = 0;
    bool operator==(const Stamp&) const = default;
};

std::optional<Stamp> StampOf(const fs::path& file) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    const auto modified = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;
    return Stamp{size, static_cast<int64_t>(modified.time_since_epoch().count())};
}

struct Kept {
    Stamp stamp;
    std::shared_ptr<const std::string> body;
    std::shared_ptr<const std::string> gzip;  // null until a gzip answer is wanted
};

// The folder's files in memory, each as of its stamp: a page load fetches a few MB that rarely change, so
// they are read and compressed once per build rather than per request.
class FileCache {
  public:
    // The file as it is now, gzipped too when asked (unless deflate failed); null when it cannot be read.
    std::shared_ptr<const Kept> Get(const fs::path& file, bool gzip) {
        const auto stamp = StampOf(file);
        if (!stamp) return nullptr;
        const std::string key = file.string();
        const auto fresh = [&](const std::shared_ptr<const Kept>& kept) {
            return kept && kept->stamp == *stamp && (!gzip || kept->gzip);
        };
        if (auto kept = Find(key); fresh(kept)) return kept;
        // One load at a time: the first page load asks for every file at once, and each is read only once.
        std::lock_guard loading(loading_);
        const auto previous = Find(key);
        if (fresh(previous)) return previous;
        auto next = std::make_shared<Kept>();
        next->stamp = *stamp;
        if (previous && previous->stamp == *stamp) {
            next->body = previous->body;
        } else {
            std::ifstream in(file, std::ios::binary);
            if (!in) return nullptr;
            next->body = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
        }
        if (gzip) next->gzip = Gzip(*next->body);

        std::lock_guard lock(mutex_);
        if (const auto old = files_.find(key); old != files_.end()) {
            bytes_ -= Size(*old->second);
            files_.erase(old);
        }
        if (bytes_ + Size(*next) > kMaxCachedBytes) {
            files_.clear();
            bytes_ = 0;
        }
        bytes_ += Size(*next);
        files_[key] = next;
        return next;
    }

  private:
    static size_t Size(const Kept& kept) { return kept.body->size() + (kept.gzip ? kept.gzip->size() : 0); }
    std::shared_ptr<const Kept> Find(const std::string& key) {
        std::lock_guard lock(mutex_);
        const auto it = files_.find(key);
        return it == files_.end() ? nullptr : it->second;
    }

    std::mutex loading_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const Kept>> files_;
    size_t bytes_ = 0;
};

std::string ETagOf(const Stamp& stamp, bool gzip) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "\"%jx-%jx%s\"", stamp.size,
                                static_cast<uintmax_t>(stamp.modified), gzip ? "-gzip" : "");
    return std::string(text, static_cast<size_t>(n));
}

// If-None-Match compares weakly: "W/" is ignored, "*" matches anything.
bool Matches(std::string_view ifNoneMatch, std::string_view etag) {
    while (!ifNoneMatch.empty()) {
        const size_t comma = ifNoneMatch.find(',');
        std::string_view tag = Trim(ifNoneMatch.substr(0, comma));
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        if (tag == "*" || tag == etag) return true;
        if (comma == std::string_view::npos) break;
        ifNoneMatch.remove_prefix(comma + 1);
    }
    return false;
}

void SecurityHeaders(httplib::Response& res) {
    res.set_header("Content-Security-Policy", std::string(kWebContentSecurityPolicy));
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cross-Origin-Opener-Policy", "same-origin");
    res.set_header("X-Content-Type-Options", "nosniff");
}

void JsonError(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(nlohmann::json{{"error", text}}.dump(), "application/json; charset=utf-8");
}

// Through a sized provider httplib sends the bytes as they are: it would compress a text body itself, over
// our gzip, and copy a multi-MB file into every answer.
void SetBody(httplib::Response& res, std::shared_ptr<const std::string> body, std::string_view type) {
    if (body->empty()) {
        res.set_content("", std::string(type));
        return;
    }
    res.set_content_provider(body->size(), std::string(type),
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, length);
                             });
}

void AnswerFile(FileCache& cache, const std::string& dir, std::string_view relative,
                const httplib::Request& req, httplib::Response& res) {
    if (relative.empty()) relative = "index.html";
    std::error_code ec;
    // Looked up per request, so a web build made after the server started is served without a restart.
    const fs::path root = dir.empty() ? fs::path() : fs::canonical(dir, ec);
    if (root.empty() || ec || !fs::is_directory(root, ec)) return JsonError(res, 404, kNotInstalled);
    const fs::path file = FileInFolder(root, relative);
    if (file.empty()) return JsonError(res, 404, "not found");

    const bool compressible = WebCompressible(relative);
    const bool gzip = compressible && AcceptsGzip(req.get_header_value("Accept-Encoding"));
    const auto kept = cache.Get(file, gzip);
    if (!kept) return JsonError(res, 404, "not found");
    const bool sendGzip = gzip && kept->gzip;
    const std::string etag = ETagOf(kept->stamp, sendGzip);

    // no-cache: every load asks, so a new build shows on the next one; the ETag makes asking cheap. The
    // service worker keeps the copy for offline play.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("ETag", etag);
    if (compressible) res.set_header("Vary", "Accept-Encoding");
    if (Matches(req.get_header_value("If-None-Match"), etag)) {
        res.status = 304;
        return;
    }
    res.status = 200;
    if (sendGzip) res.set_header("Content-Encoding", "gzip");
    SetBody(res, sendGzip ? kept->gzip : kept->body, WebContentType(relative));
}

}  // namespace

std::string_view WebContentType(std::string_view name) {
    const FileType* type = TypeOf(name);
    return type ? type->contentType : "application/octet-stream";
}

bool WebCompressible(std::string_view name) {
    const FileType* type = TypeOf(name);
    return type && type->compressible;
}

bool AcceptsGzip(std::string_view acceptEncoding) {
    std::optional<bool> gzip, any;
    while (!acceptEncoding.empty()) {
        const size_t comma = acceptEncoding.find(',');
        std::string_view item = acceptEncoding.substr(0, comma);
        const size_t semicolon = item.find(';');
        const std::string name = Lower(Trim(item.substr(0, semicolon)));
        double q = 1;
        for (std::string_view params = semicolon == std::string_view::npos ? "" : item.substr(semicolon + 1);
             !params.empty();) {
            const size_t next = params.find(';');
            const std::string_view param = Trim(params.substr(0, next));
            if (param.size() > 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
                const std::string_view value = param.substr(2);
                if (std::from_chars(value.data(), value.data() + value.size(), q).ec != std::errc()) q = 0;
            }
            if (next == std::string_view::npos) break;
            params.remove_prefix(next + 1);
        }
        if (name == "gzip" || name == "x-gzip") gzip = q > 0;
        if (name == "*") any = q > 0;
        if (comma == std::string_view::npos) break;
        acceptEncoding.remove_prefix(comma + 1);
    }
    return gzip ? *gzip : any.value_or(false);
}

void MountWeb(httplib::Server& http, const std::string& dir) {
    const std::string prefix = kWebPrefix;
    http.Get(prefix, [prefix](const httplib::Request& req, httplib::Response& res) {
        SecurityHeaders(res);
        // Relative addresses in the page resolve against "/play/", so the bare name moves there, keeping
        // any query.
        const std::string query =
            req.target.starts_with(prefix + "?") ? req.target.substr(prefix.size()) : "";
        res.set_redirect(prefix + "/" + query, 301);
    });
    // Any decoded path, line breaks included, so that every answer under the prefix gets the headers.
    auto cache = std::make_shared<FileCache>();
    http.Get(prefix + R"(/([\s\S]*))", [cache, dir](const httplib::Request& req, httplib::Response& res) {
        SecurityHeaders(res);
        AnswerFile(*cache, dir, req.matches[1].str(), req, res);
    });
}

}  // namespace pimoly::server
