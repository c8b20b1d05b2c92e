#pragma once

#include <string>

namespace engine {

// Decodes a picture file (PNG, SVG at its own size, JPEG) and writes it as a JPEG, whole or not at all: the
// target is replaced only once the new file is complete. False, with the reason, when either step fails.
bool WriteJpegCopy(const std::string& source, const std::string& target, int quality, std::string* error);

}  // namespace engine
