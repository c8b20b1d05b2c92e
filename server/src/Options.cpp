/*
 * Turns the program's arguments into a CommandLine and works out the default paths from the
 * running executable and the environment. ParseCommandLine fills in defaults first, lets a table
 * of setters overwrite them one argument at a time, and leaves checks that span several options to
 * the end. Usage calls the same default functions, so the help text names the paths a start would
 * use. No folder is made and no file named by an option is opened here.
 */
#include "Options.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <system_error>
#include <type_traits>

namespace pimoly::server {
namespace {

// In the data folder, unless --database says otherwise.
constexpr const char* kDefaultDatabase = "pimoly-server.db";

// The whole text must be one number: from_chars skips no spaces and takes no plus sign, so " 80",
// "+80" and "80x" fail, as does a number too large for int64_t. Both bounds are inclusive, and
// `out` is written only on success.
bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) return false;
    out = value;
    return true;
}

namespace fs = std::filesystem;

// Reads the kernel's link to the running program, so the answer depends neither on the working
// folder nor on how the program was started. An empty path means the link could not be read, and
// both callers test for that.
fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

// The value of "key=" in the build tree's marker next to the executable; empty without one.
std::string MarkerValue(const std::string& key) {
    const fs::path folder = ExecutableFolder();
    if (folder.empty()) return {};
    std::ifstream marker(folder / "pimoly-assets.txt");
    for (std::string line; std::getline(marker, line);) {
        // The "=" belongs to the prefix, so "web" does not match a line starting "website=". The
        // first match wins: "web=/src/web" gives "/src/web". A marker that cannot be opened yields
        // no lines and ends in the empty result below.
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    }
    return {};
}

// Found at run time, so that an installed server can be moved: share/pimoly/ next to an installed one,
// the repository's file named by the build tree's marker, or the bare name in the working folder.
std::string Default(const char* installed, const char* markerKey, const char* bare) {
    const fs::path folder = ExecutableFolder();
    std::error_code ec;
    if (!folder.empty()) {
        // For a server in /opt/game/bin this tries /opt/game/bin/../share/pimoly/content.
        const fs::path candidate = folder / ".." / "share" / "pimoly" / installed;
        // With `ec` passed in, a path that cannot be examined counts as absent instead of
        // throwing.
        if (fs::exists(candidate, ec)) {
            // Only removes the ".." and resolves links. If that fails, the plain path still
            // serves, since it was just found to exist.
            const fs::path tidy = fs::weakly_canonical(candidate, ec);
            return ec ? candidate.string() : tidy.string();
        }
    }
    const std::string named = MarkerValue(markerKey);
    // A marker line with nothing after the "=" falls back to the bare name too.
    return named.empty() ? bare : named;
}

}  // namespace

std::string DefaultContentDir() {
    // Worked out on the first call and kept, so a folder that appears later is not noticed until
    // the next start.
    static const std::string dir = Default("content", "content", "content");
    return dir;
}
std::string DefaultConsoleFile() {
    static const std::string file = Default("console.json", "console", "console.json");
    return file;
}
// No bare fallback: a "web" folder that happens to be in the working folder is not published.
std::string DefaultWebDir() {
    static const std::string dir = Default("web", "web", "");
    return dir;
}

std::string DefaultDataDir() {
    // A relative XDG_DATA_HOME is to be ignored, as the base-directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty variable fails this test as well, because its first character is the terminating
    // zero.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/pimoly/server";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/pimoly/server";
    return {};
}

std::string Usage() {
    return std::string(
               "Usage: pimoly-server [options]\n"
               "The game's local backend over HTTPS: content files under /cdn/html5-common, the\n"
               "game-services API under /v1 and the web build of the game under /play/.\n"
               "\n"
               "  --address ADDR    address to listen on (default 127.0.0.1)\n"
               "  --port N          port to listen on, 0 for any free one (default 8443); the server prints\n"
               "                    'listening on https://ADDR:PORT' once it accepts connections\n"
               "  --content DIR     folder served under /cdn/html5-common (default ") +
           DefaultContentDir() +
           ")\n"
           "  --web DIR         the game's web build, served under /play/ (default " +
           (DefaultWebDir().empty() ? std::string("none") : DefaultWebDir()) +
           ")\n"
           "  --data-dir DIR    the server's own files (default " +
           (DefaultDataDir().empty() ? std::string("$XDG_DATA_HOME/pimoly/server") : DefaultDataDir()) +
           ")\n"
           "  --database FILE   SQLite database, created when missing (default " +
           kDefaultDatabase +
           " in the data folder)\n"
           "  --cert FILE       server certificate chain, PEM; without --cert and --key the server makes\n"
           "                    its own certificate authority and certificate in the data folder, keeps\n"
           "                    them while they are valid and prints where the authority is\n"
           "  --key FILE        the certificate's private key, PEM\n"
           "  --console FILE    achievement and leaderboard definitions (default " +
           DefaultConsoleFile() +
           ")\n"
           "  --max-body BYTES  largest request body accepted; larger ones get 413 (default 1048576)\n"
           "  --threads N       worker threads, one per open connection (default: from the CPU count)\n"
           "  --max-per-address N\n"
           "                    connections at once from one client address, 0 for no cap (default 8)\n"
           "  --help            show this text\n"
           "\n"
           "Stops cleanly on SIGINT or SIGTERM.\n";
}

// Takes both "--port 80" and "--port=80"; a repeated option keeps its last value. `error` must not
// be null, since it is written without a check.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
    CommandLine result;
    result.options.contentDir = DefaultContentDir();
    result.options.consoleFile = DefaultConsoleFile();
    result.options.webDir = DefaultWebDir();
    // The setters below keep references to fields of `result`, so it must stay in place until the
    // loop has ended.
    ServerOptions& o = result.options;

    auto text = [](std::string& field) {
        return [&field](const std::string& value) {
            field = value;
            return !value.empty();
        };
    };
    // The cast comes after the range check, so the bounds given in the table must fit the field's
    // own type.
    auto integer = [](auto& field, int64_t low, int64_t high) {
        return [&field, low, high](const std::string& value) {
            int64_t parsed = 0;
            if (!ParseInteger(value, low, high, parsed)) return false;
            field = static_cast<std::remove_reference_t<decltype(field)>>(parsed);
            return true;
        };
    };
    const std::map<std::string, std::function<bool(const std::string&)>> valued = {
        {"--address", text(o.address)},
        {"--port", integer(o.port, 0, 65535)},
        {"--content", text(o.contentDir)},
        {"--web", text(o.webDir)},
        {"--data-dir", text(result.dataDir)},
        {"--database", text(o.database)},
        {"--cert", text(o.certFile)},
        {"--key", text(o.keyFile)},
        {"--console", text(o.consoleFile)},
        {"--max-body", integer(o.maxBodyBytes, 1, int64_t{1} << 32)},
        {"--threads", integer(o.threads, 1, 1024)},
        {"--max-per-address", integer(o.maxConnectionsPerAddress, 0, 1 << 20)},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Splits at the first "=", so "--web=a=b" gives the value "a=b". "--web=" gives an empty
        // value, which differs from no value and is refused by the setter.
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--help" || name == "-h") {
            // Parsing goes on, so an unknown option after --help is still an error.
            result.help = true;
            continue;
        }
        const auto option = valued.find(name);
        if (option == valued.end()) {
            *error = "unknown option " + name;
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 == args.size()) {
                *error = name + " needs a value";
                return std::nullopt;
            }
            // Takes the next argument whatever it looks like and moves `i` past it, so it is not
            // read again as an option.
            value = args[++i];
        }
        if (!option->second(*value)) {
            *error = "bad value for " + name + ": '" + *value + "'";
            return std::nullopt;
        }
    }
    // True when exactly one of the two is given.
    if (!result.help && o.certFile.empty() != o.keyFile.empty()) {
        *error = "--cert and --key go together (without either, the server makes its own in the data folder)";
        return std::nullopt;
    }
    // Must come before the database path, which is built from it.
    if (result.dataDir.empty()) result.dataDir = DefaultDataDir();
    // --database refuses an empty name, so empty here means not given.
    if (o.database.empty()) {
        // With /srv/p as data folder this gives /srv/p/pimoly-server.db.
        o.database = (fs::path(result.dataDir) / kDefaultDatabase).string();
        result.databaseInDataDir = true;
    }
    // The folder is needed only if something goes into it: with --database, --cert and --key all
    // given, an empty one is accepted. Testing certFile alone is enough, as the pair was checked
    // above.
    if (result.dataDir.empty() && !result.help && (result.databaseInDataDir || o.certFile.empty())) {
        *error = "no data folder: neither XDG_DATA_HOME nor HOME is set; give --data-dir";
        return std::nullopt;
    }
    return result;
}

}  // namespace pimoly::server
