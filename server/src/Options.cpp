#include "Options.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <type_traits>

namespace pimoly::server {
namespace {

constexpr const char* kDefaultDatabase = "pimoly-server.db";

bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

std::string DefaultContentDir() {
    return PIMOLY_SERVER_CONTENT_DIR;
}
std::string DefaultConsoleFile() {
    return PIMOLY_SERVER_CONSOLE_FILE;
}

std::string Usage() {
    return std::string(
               "Usage: pimoly-server --cert FILE --key FILE [options]\n"
               "The game's local backend over HTTPS: content files under /cdn/html5-common and the\n"
               "game-services API under /v1.\n"
               "\n"
               "  --address ADDR    address to listen on (default 127.0.0.1)\n"
               "  --port N          port to listen on, 0 for any free one (default 8443); the server prints\n"
               "                    'listening on https://ADDR:PORT' once it accepts connections\n"
               "  --content DIR     folder served under /cdn/html5-common (default ") +
           DefaultContentDir() +
           ")\n"
           "  --database FILE   SQLite database, created when missing (default " +
           kDefaultDatabase +
           ")\n"
           "  --cert FILE       server certificate chain, PEM (required; scripts/make-certs.sh makes one)\n"
           "  --key FILE        the certificate's private key, PEM (required)\n"
           "  --console FILE    achievement and leaderboard definitions (default " +
           DefaultConsoleFile() +
           ")\n"
           "  --max-body BYTES  largest request body accepted; larger ones get 413 (default 1048576)\n"
           "  --threads N       worker threads, one per open connection (default: from the CPU count)\n"
           "  --help            show this text\n"
           "\n"
           "Stops cleanly on SIGINT or SIGTERM.\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
    CommandLine result;
    result.options.contentDir = DefaultContentDir();
    result.options.consoleFile = DefaultConsoleFile();
    result.options.database = kDefaultDatabase;
    ServerOptions& o = result.options;

    auto text = [](std::string& field) {
        return [&field](const std::string& value) {
            field = value;
            return !value.empty();
        };
    };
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
        {"--database", text(o.database)},
        {"--cert", text(o.certFile)},
        {"--key", text(o.keyFile)},
        {"--console", text(o.consoleFile)},
        {"--max-body", integer(o.maxBodyBytes, 1, int64_t{1} << 32)},
        {"--threads", integer(o.threads, 1, 1024)},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--help" || name == "-h") {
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
            value = args[++i];
        }
        if (!option->second(*value)) {
            *error = "bad value for " + name + ": '" + *value + "'";
            return std::nullopt;
        }
    }
    if (!result.help && (o.certFile.empty() || o.keyFile.empty())) {
        *error = "--cert and --key are required (the server speaks HTTPS only)";
        return std::nullopt;
    }
    return result;
}

}  // namespace pimoly::server
