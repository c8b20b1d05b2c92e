#pragma once

#include <string>
#include <string_view>

namespace engine {

// The text in double quotes, for messages that name a value. Built by appending into a reserved string:
// GCC 12 at -O3 takes "\"" + std::string(s) for an overlapping copy (-Wrestrict, a false positive) and
// fails the build.
inline std::string Quoted(std::string_view s) {
    std::string quoted;
    quoted.reserve(s.size() + 2);
    quoted += '"';
    quoted += s;
    quoted += '"';
    return quoted;
}

}  // namespace engine
