#pragma once

#include <string>

namespace httplib {
class Server;
}

namespace pimoly::server {

inline constexpr const char* kContentPrefix = "/cdn/html5-common";

// Serves the folder's files under kContentPrefix (GET and HEAD). False, with a reason, when it is no folder.
bool MountContent(httplib::Server& http, const std::string& dir, std::string* error);

}  // namespace pimoly::server
