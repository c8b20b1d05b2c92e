#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pimoly_server/Server.h"

namespace pimoly::server {

// The content folder and console file of wherever this server runs from (see Options.cpp).
std::string DefaultContentDir();
std::string DefaultConsoleFile();

struct CommandLine {
    ServerOptions options;
    bool help = false;
};

// The arguments after the program name. Nothing, with a one-line reason, for anything it cannot use.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);
std::string Usage();

}  // namespace pimoly::server
