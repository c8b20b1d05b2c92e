#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// A property a reader must keep whatever its input. A broken one aborts, which libFuzzer records as a
// crash with the input and the replay test reports as a failure.
#define FUZZ_REQUIRE(condition, what)                                                           \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, what); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace fuzzsupport {

// A folder of this process's own under the system's temporary folder, removed when the process exits
// normally; the targets keep every file they write in it (a crash leaves it for the maintainer to see).
inline const std::string& TempDir() {
    // Never freed: the exit handler below still needs it after the statics have gone.
    static const std::string& dir = *new std::string([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pimoly-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(TempDir(), ignored);
        });
        return pattern;
    }());
    return dir;
}

}  // namespace fuzzsupport
