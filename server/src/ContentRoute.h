#pragma once

#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace pimoly::server {

inline constexpr const char* kContentPrefix = "/cdn/html5-common";
// In a served .json file this text becomes the address the request reached the server at, so the
// documents can point at the server's other files whatever its host and port.
inline constexpr std::string_view kOriginPlaceholder = "{{origin}}";

// Serves the folder's files under kContentPrefix (GET and HEAD), .json files with kOriginPlaceholder
// expanded. False, with a reason, when it is no folder.
bool MountContent(httplib::Server& http, const std::string& dir, std::string* error);

// "https://" and the Host header when it is a plain host[:port]; the build's fallback origin otherwise.
std::string ContentOrigin(std::string_view host);
// The text with every kOriginPlaceholder replaced by origin.
std::string ExpandOrigin(std::string_view text, std::string_view origin);

}  // namespace pimoly::server
