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
// $XDG_DATA_HOME/pimoly/server, else ~/.local/share/pimoly/server; empty without either variable.
std::string DefaultDataDir();

struct CommandLine {
    ServerOptions options;
    // The server's own files: its certificates when --cert and --key are not given, and the database when
    // --database is not.
    std::string dataDir;
    bool databaseInDataDir = false;
    bool help = false;
};

// The arguments after the program name. Nothing, with a one-line reason, for anything it cannot use.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);
std::string Usage();

}  // namespace pimoly::server
