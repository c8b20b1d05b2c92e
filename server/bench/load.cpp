// pimoly_server_load: throughput and latency of score reports and top-10 reads under concurrent clients.
// Starts an in-process server on a free port with a temporary database, or loads one given by --url.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "pimoly_server/Server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kLeaderboard = "CgkIpmly0001EAIQCg";

// The defaults are repeated by hand in kUsage, so a change to one needs the same change in the
// other. Parse checks the ranges; the rest of the program relies on them without checking again.
struct Settings {
    int clients = 16;
    double seconds = 5;
    int players = 1000;
    double mix = 0.5;  // share of score reports; the rest are top-10 reads
    std::string url;   // empty: an in-process server
    std::string ca;
};

const char* kUsage =
    "Usage: pimoly_server_load [--clients N] [--seconds S] [--players P] [--mix R] [--url URL --ca FILE]\n"
    "  --clients N   concurrent keep-alive clients (default 16)\n"
    "  --seconds S   how long to load the server (default 5)\n"
    "  --players P   players created first; each request acts as one of them (default 1000)\n"
    "  --mix R       share of requests that report a score, 0..1; the rest read the top 10 (default 0.5)\n"
    "  --url URL     an already running server, https://HOST:PORT (default: one in this process), started\n"
    "                with --max-per-address 0 or at least N: all clients come from one address\n"
    "  --ca FILE     the authority to check that server's certificate against (with --url)\n";

// Reads the arguments as name and value pairs; a repeated option keeps its last value. An empty
// result stands for --help as well as for a bad command line, so main prints the usage and exits
// with 2 for both.
std::optional<Settings> Parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") return std::nullopt;
        // Tested before the name is looked up, so an unknown option in last place is reported as
        // lacking a value.
        if (i + 1 >= argc) {
            std::cerr << "pimoly_server_load: " << name << " needs a value\n";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        // std::stoi and std::stod throw when the text does not start with a number or the number
        // does not fit; the handler below turns both into one message.
        try {
            if (name == "--clients")
                s.clients = std::stoi(value);
            else if (name == "--seconds")
                s.seconds = std::stod(value);
            else if (name == "--players")
                s.players = std::stoi(value);
            else if (name == "--mix")
                s.mix = std::stod(value);
            else if (name == "--url")
                s.url = value;
            else if (name == "--ca")
                s.ca = value;
            else {
                std::cerr << "pimoly_server_load: unknown option " << name << "\n";
                return std::nullopt;
            }
        } catch (const std::exception&) {
            std::cerr << "pimoly_server_load: bad value for " << name << ": " << value << "\n";
            return std::nullopt;
        }
    }
    // At least one player is needed because the load threads pick an index from 0 to
    // players.size() - 1, which would wrap around for an empty list. The share must lie in 0..1 to
    // be a probability for std::bernoulli_distribution.
    if (s.clients < 1 || s.seconds <= 0 || s.players < 1 || s.mix < 0 || s.mix > 1 ||
        (!s.url.empty() && s.ca.empty())) {
        std::cerr << "pimoly_server_load: out-of-range option (--url needs --ca)\n";
        return std::nullopt;
    }
    return s;
}

struct Target {
    std::string host;
    int port = 0;
    std::string ca;
};

// Sets up a client without connecting: httplib opens the connection at the first request, so in
// the load phase the TLS handshake counts in a thread's first latency. Each thread makes a client
// of its own and keeps it for its whole loop.
std::unique_ptr<httplib::SSLClient> Connect(const Target& target) {
    auto client = std::make_unique<httplib::SSLClient>(target.host, target.port);
    client->set_ca_cert_path(target.ca.c_str());
    client->enable_server_certificate_verification(true);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);  // as curl does; httplib writes headers and body separately
    // Both limits are in seconds. A server that stops answering gives a failed result, counted as
    // an error, instead of blocking the thread and the join that waits for it.
    client->set_connection_timeout(5);
    client->set_read_timeout(10);
    return client;
}

struct Player {
    std::string id;
    std::string auth;  // the Authorization header's value
};

// Latencies in microseconds, one list per kind of request.
struct Samples {
    // Only successful requests leave a latency here; failed ones are just counted, so quick
    // refusals or long timeouts do not distort the percentiles.
    std::vector<int64_t> report, read;
    int64_t reportErrors = 0, readErrors = 0;
};

// Picks one measured value without interpolating, and turns microseconds into milliseconds. The
// list must be in ascending order. With 200 samples, 0.99 gives index 198; the cap keeps a share
// of 1 on the last element. An empty list gives 0.
double Percentile(const std::vector<int64_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t index =
        std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return static_cast<double>(sorted[index]) / 1000.0;
}

// Takes its own copy of the samples, so sorting leaves the caller's list as it was. The request
// count and the rate cover successes only; errors have their own column.
void PrintRow(const char* kind, std::vector<int64_t> samples, int64_t errors, double seconds) {
    std::sort(samples.begin(), samples.end());
    std::printf("%-14s %9zu %7lld %10.1f %8.3f %8.3f %8.3f %8.3f\n", kind, samples.size(),
                static_cast<long long>(errors), static_cast<double>(samples.size()) / seconds,
                Percentile(samples, 0.50), Percentile(samples, 0.90), Percentile(samples, 0.99),
                samples.empty() ? 0.0 : static_cast<double>(samples.back()) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    const auto settings = Parse(argc, argv);
    if (!settings) {
        std::cerr << kUsage;
        return 2;
    }
    const Settings& s = *settings;

    // The in-process server's files live in a temporary folder removed at the end.
    std::filesystem::path temp;
    std::unique_ptr<pimoly::server::Server> server;
    Target target;
    if (s.url.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pimoly-server-load-XXXXXX").string();
        // mkdtemp replaces the X's inside the string, so the name is usable only after it
        // succeeds. An empty temp later means that there is no folder to remove, as with --url.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        temp = pattern;
        // The quotes keep a path with spaces in one argument. The server's certificate and key and
        // the clients' ca.pem are all read from this folder, so the script has to succeed before
        // the server is set up.
        const std::string command = std::string("bash '") + PIMOLY_MAKE_CERTS + "' '" + temp.string() + "'";
        if (std::system(command.c_str()) != 0) {
            std::cerr << "pimoly_server_load: make-certs.sh failed\n";
            std::filesystem::remove_all(temp);
            return 1;
        }
        pimoly::server::ServerOptions options;
        // Zero leaves the choice of port to the system, so the target takes the number from port()
        // once Start has succeeded.
        options.port = 0;
        options.database = (temp / "load.db").string();
        options.certFile = (temp / "server.pem").string();
        options.keyFile = (temp / "server.key").string();
        options.threads = s.clients + 4;
        // Every client is on 127.0.0.1, which the cap on one address would otherwise hold to a few.
        options.maxConnectionsPerAddress = 0;
        server = std::make_unique<pimoly::server::Server>(options);
        std::string error;
        if (!server->Start(&error)) {
            std::cerr << "pimoly_server_load: " << error << "\n";
            std::filesystem::remove_all(temp);
            return 1;
        }
        target = {"127.0.0.1", server->port(), (temp / "ca.pem").string()};
    } else {
        // https://HOST[:PORT][/]
        std::string rest = s.url.starts_with("https://") ? s.url.substr(8) : "";
        if (!rest.empty() && rest.back() == '/') rest.pop_back();
        const auto colon = rest.rfind(':');
        target.host = rest.substr(0, colon);
        target.port = colon == std::string::npos ? 443 : std::atoi(rest.c_str() + colon + 1);
        target.ca = s.ca;
        // Catches the earlier failures in one place: another scheme left the rest and so the host
        // empty, and atoi gives 0 for a port that is not a number.
        if (target.host.empty() || target.port <= 0) {
            std::cerr << "pimoly_server_load: --url must look like https://127.0.0.1:8443\n";
            return 2;
        }
    }

    // Players are created by all clients at once, which is also the warm-up.
    std::vector<Player> players(static_cast<size_t>(s.players));
    std::atomic<int> nextPlayer{0};
    std::atomic<int> signUpFailures{0};
    {
        std::vector<std::thread> threads;
        for (int c = 0; c < s.clients; ++c) {
            threads.emplace_back([&] {
                auto client = Connect(target);
                // The atomic increment hands each index to exactly one thread, so the threads fill
                // different elements of a vector that is already full size and need no lock. Each
                // thread leaves on its first index past the end: with 1000 players and 16 clients
                // the counter stops at 1016.
                for (int i; (i = nextPlayer++) < s.players;) {
                    const auto result = client->Post("/v1/players", "{}", "application/json");
                    // A result without a response has no status to read, so it is tested first.
                    // The player's slot stays blank, but one failure is enough to end the program
                    // before the load phase could use it.
                    if (!result || result->status != 201) {
                        ++signUpFailures;
                        continue;
                    }
                    const auto body = nlohmann::json::parse(result->body);
                    players[static_cast<size_t>(i)] = {body.at("playerId"),
                                                       "Bearer " + body.at("token").get<std::string>()};
                }
            });
        }
        for (auto& thread : threads) thread.join();
    }
    if (signUpFailures > 0) {
        std::cerr << "pimoly_server_load: " << signUpFailures
                  << " sign-ups failed; is the server reachable?\n";
        server.reset();
        if (!temp.empty()) std::filesystem::remove_all(temp);
        return 1;
    }

    std::vector<Samples> samples(static_cast<size_t>(s.clients));
    const auto start = Clock::now();
    // The clock counts in whole ticks, so the fractional seconds need an explicit cast before they
    // can be added to a time point.
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.seconds));
    {
        std::vector<std::thread> threads;
        for (int c = 0; c < s.clients; ++c) {
            threads.emplace_back([&, c] {
                auto client = Connect(target);
                // A fixed seed for each client, 1 for the first and 7920 for the second, gives the
                // clients different sequences that repeat from run to run. How far each sequence
                // gets depends on the server's speed.
                std::mt19937_64 random(static_cast<uint64_t>(c) * 7919 + 1);
                std::uniform_int_distribution<size_t> pick(0, players.size() - 1);
                std::uniform_int_distribution<int64_t> score(0, 2'000'000);
                std::bernoulli_distribution report(s.mix);
                // Each thread writes only to its own element, and the outer vector does not grow
                // while they run, so recording a latency takes no lock.
                Samples& mine = samples[static_cast<size_t>(c)];
                // The deadline is checked between requests only; one already under way is finished
                // and counted.
                while (Clock::now() < deadline) {
                    const Player& player = players[pick(random)];
                    const httplib::Headers headers = {{"Authorization", player.auth}};
                    const bool isReport = report(random);
                    const auto before = Clock::now();
                    httplib::Result result =
                        isReport
                            ? client->Post(
                                  "/v1/players/" + player.id + "/leaderboards/" + kLeaderboard + "/scores",
                                  headers, nlohmann::json{{"score", score(random)}}.dump(),
                                  "application/json")
                            : client->Get(
                                  "/v1/players/" + player.id + "/leaderboards/" + kLeaderboard + "?count=10",
                                  headers);
                    const auto micros =
                        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before).count();
                    const bool ok = result && result->status == 200;
                    if (isReport) {
                        // push_back returns void, so the increment is cast to void to give both
                        // branches the same type.
                        ok ? mine.report.push_back(micros) : void(++mine.reportErrors);
                    } else {
                        ok ? mine.read.push_back(micros) : void(++mine.readErrors);
                    }
                }
            });
        }
        for (auto& thread : threads) thread.join();
    }
    // Measured after the join, so it includes the requests that ran past the deadline. The rates
    // divide by this time, not by the one asked for.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    Samples all;
    for (const auto& mine : samples) {
        all.report.insert(all.report.end(), mine.report.begin(), mine.report.end());
        all.read.insert(all.read.end(), mine.read.begin(), mine.read.end());
        all.reportErrors += mine.reportErrors;
        all.readErrors += mine.readErrors;
    }
    // Percentiles of the two kinds cannot be combined into one for the total, so the last row is
    // worked out from all the samples together.
    std::vector<int64_t> both = all.report;
    both.insert(both.end(), all.read.begin(), all.read.end());

    std::printf("%d clients, %.1f s, %d players, %.0f%% score reports, %s\n", s.clients, elapsed, s.players,
                s.mix * 100, s.url.empty() ? "in-process server" : s.url.c_str());
    std::printf("%-14s %9s %7s %10s %8s %8s %8s %8s\n", "kind", "requests", "errors", "req/s", "p50 ms",
                "p90 ms", "p99 ms", "max ms");
    PrintRow("score report", all.report, all.reportErrors, elapsed);
    PrintRow("top-10 read", all.read, all.readErrors, elapsed);
    PrintRow("all", both, all.reportErrors + all.readErrors, elapsed);

    // The server goes first, because its database and certificate files are in the folder removed
    // next.
    server.reset();
    if (!temp.empty()) std::filesystem::remove_all(temp);
    return 0;
}
