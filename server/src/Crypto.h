#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pimoly::server {

// Lower-case hex of `bytes` bytes from the OpenSSL generator; throws when the generator fails.
std::string RandomHex(size_t bytes);
std::string Sha256Hex(std::string_view text);
std::string Base64Encode(std::string_view bytes);
// Strict standard alphabet with padding; nothing for anything else (whitespace included).
std::optional<std::string> Base64Decode(std::string_view text);
// OpenSSL's reason for its last failure on this thread, for a message; clears its error queue.
std::string OpenSslReason();

}  // namespace pimoly::server
