#pragma once

#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace pimoly::server {

inline constexpr const char* kWebPrefix = "/play";

// What a page of the web build may load and talk to: only this server, which also answers the game
// services and the content, so the page never needs another origin. Beyond 'self':
// - 'wasm-unsafe-eval' lets the page compile the game's WebAssembly; script eval stays refused;
// - data: and blob: images and blob: media: pictures and sounds the page makes in memory (a screenshot to
//   share, a decoded download) are shown and played through such URLs, which never leave the page;
// - 'none' for plugins, <base>, framing by other sites and forms: the page uses none of them, so an
//   injected one cannot redirect or overlay it.
inline constexpr std::string_view kWebContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data: blob:; "
    "media-src 'self' blob:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; object-src 'none'; "
    "base-uri 'none'; frame-ancestors 'none'; form-action 'none'";

// Serves the web build in dir under kWebPrefix "/" (GET and HEAD), "/play" sending the browser there.
// The folder may be missing, or appear later: until it is there the route answers 404 saying so.
void MountWeb(httplib::Server& http, const std::string& dir);

// The Content-Type the route sends for a file name, and whether it is worth compressing.
std::string_view WebContentType(std::string_view name);
bool WebCompressible(std::string_view name);
// Whether an Accept-Encoding header value lets the answer be gzip ("gzip;q=0" does not).
bool AcceptsGzip(std::string_view acceptEncoding);

}  // namespace pimoly::server
