#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pimoly_server/Server.h"

namespace pimoly::server {

// The content folder, console file and web build of wherever this server runs from (see Options.cpp).
std::string DefaultContentDir();
std::string DefaultConsoleFile();
// Empty when neither an installed nor a built one is known.
std::string DefaultWebDir();

struct CommandLine {
    ServerOptions options;
    bool help = false;
};

// The arguments after the program name. Nothing, with a one-line reason, for anything it cannot use.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);
std::string Usage();

}  // namespace pimoly::server
