/*
 * Runs the HTTPS server on a thread of its own. Start checks the certificate files, loads the
 * definitions, opens the database, sets up TLS and the routes, binds the port and only then starts
 * the accept loop. Impl's `http` is set once the port is bound, and its being set is what marks
 * the server as running. Stop ends the loop and its thread before it frees what requests use.
 * Neither method takes a lock, so they must not be called at the same time from different threads.
 */
#include "pimoly_server/Server.h"

#include <openssl/ssl.h>

#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "ContentRoute.h"
#include "Crypto.h"
#include "GameServicesApi.h"
#include "Options.h"
#include "Store.h"
#include "TlsServer.h"
#include "WebRoute.h"

namespace pimoly::server {
namespace {

// Tests only that the path names a regular file. Whether its contents can be read and used shows
// later, when OpenSSL loads it.
bool Readable(const std::string& path, const char* what, std::string* error) {
    std::error_code ec;
    if (path.empty()) {
        *error = std::string(what) + " is required (the server speaks HTTPS only)";
        return false;
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = std::string(what) + " " + path + " does not exist";
        return false;
    }
    return true;
}

void JsonError(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(nlohmann::json{{"error", text}}.dump(), "application/json; charset=utf-8");
}

}  // namespace

// `api` is built from the store and the console and declared after both, so it is also destroyed
// before them. `port` is 0 while nothing runs.
struct Server::Impl {
    ServerOptions options;
    std::unique_ptr<Store> store;
    Console console;
    std::unique_ptr<GameServicesApi> api;
    std::unique_ptr<TlsServer> http;
    std::thread thread;
    int port = 0;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Server::~Server() {
    Stop();
}

int Server::port() const {
    return impl_->port;
}

bool Server::Start(std::string* error) {
    std::string ignored;
    // Gives a caller that passed null a throwaway string, so the code below can write a reason
    // without checking.
    if (!error) error = &ignored;
    Impl& s = *impl_;
    if (s.http) {
        *error = "the server is already running";
        return false;
    }
    const ServerOptions& o = s.options;
    const std::string contentDir = o.contentDir.empty() ? DefaultContentDir() : o.contentDir;
    const std::string consoleFile = o.consoleFile.empty() ? DefaultConsoleFile() : o.consoleFile;
    const std::string webDir = o.webDir.empty() ? DefaultWebDir() : o.webDir;
    // Checked before the database is opened, so a wrong certificate path does not leave a new
    // database file behind.
    if (!Readable(o.certFile, "certificate", error) || !Readable(o.keyFile, "key", error)) return false;

    auto console = Console::Load(consoleFile, error);
    if (!console) return false;
    s.console = std::move(*console);
    s.store = Store::Open(o.database, error);
    if (!s.store) return false;

    ConnectionLimits limits;
    // Zero or less means automatic: twice the CPU count but at least 16, so 4 CPUs give 16 and 12
    // give 24. An unknown count is reported as 0 and gives 16.
    limits.threads = o.threads > 0 ? static_cast<size_t>(o.threads)
                                   : std::max(16u, 2 * std::thread::hardware_concurrency());
    limits.maxBodyBytes = o.maxBodyBytes;
    limits.head = std::chrono::seconds(o.headSeconds);
    limits.body = std::chrono::seconds(o.bodySeconds);
    limits.perAddress = o.maxConnectionsPerAddress;
    std::string tlsError;
    // The setup callback can only answer true or false, so the reason for a failure leaves through
    // `tlsError`.
    auto http = std::make_unique<TlsServer>(
        [&](SSL_CTX& ctx) {
            // The file must start with the server's own certificate, followed by the intermediate
            // ones that are sent along with it.
            if (SSL_CTX_use_certificate_chain_file(&ctx, o.certFile.c_str()) != 1) {
                tlsError = "cannot load certificate " + o.certFile + ": " + OpenSslReason();
            } else if (SSL_CTX_use_PrivateKey_file(&ctx, o.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
                tlsError = "cannot load key " + o.keyFile + ": " + OpenSslReason();
            } else if (SSL_CTX_check_private_key(&ctx) != 1) {
                tlsError = "key " + o.keyFile + " does not match certificate " + o.certFile;
            } else {
                SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
                SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION);
                return true;
            }
            return false;
        },
        limits);
    if (!http->is_valid()) {
        *error = tlsError.empty() ? "cannot set up TLS: " + OpenSslReason() : tlsError;
        // Stop returns early while `http` is unset, so each failure from here to the bind has to
        // release the store itself.
        s.store.reset();
        return false;
    }

    // A peer that hangs up mid-response must not take the process down with SIGPIPE. Only the default
    // disposition is changed, so an embedding program's own choice stands.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);

    // httplib's default adds SO_REUSEPORT, which would let a second server share the port (and split the
    // players between two databases) instead of failing to start.
    http->set_socket_options([](socket_t sock) {
        // Lets a restarted server bind while connections of the previous run are still in
        // TIME_WAIT.
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Small JSON answers; without this each one waits on the peer's delayed ACK.
    http->set_tcp_nodelay(true);
    http->set_payload_max_length(o.maxBodyBytes);
    http->set_keep_alive_max_count(1000);
    // An open connection occupies a worker thread, so an idle one is given up after five seconds.
    http->set_keep_alive_timeout(5);
    // Errors httplib answers itself (404, 413, ...) get the same JSON body as the API's own.
    const httplib::Server::HandlerWithResponse errorBody = [](const httplib::Request&,
                                                              httplib::Response& res) {
        // A request cut short by the connection's limits reaches here as httplib's 400 for a failed read.
        if (const auto refusal = TlsServer::CurrentRefusal()) {
            res.set_header("Connection", "close");
            JsonError(res, refusal->status, refusal->text);
        } else if (res.body.empty()) {
            // Reached only when no body was written, so a handler's own error text stays. For
            // example, 404 gives "not found", 405 "bad request" and 503 "internal error".
            const char* text = res.status == 404   ? "not found"
                               : res.status == 413 ? "the body is too large"
                               : res.status < 500  ? "bad request"
                                                   : "internal error";
            JsonError(res, res.status, text);
        }
        return httplib::Server::HandlerResponse::Handled;
    };
    http->set_error_handler(errorBody);
    http->set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            // Only the method and path: they carry no token.
            try {
                // Rethrowing is the way to get at what an exception_ptr holds. Its message goes to
                // the log only; the client gets the fixed text below.
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                std::cerr << "pimoly-server: " << req.method << " " << req.path << " failed: " << e.what()
                          << "\n";
            } catch (...) {
                std::cerr << "pimoly-server: " << req.method << " " << req.path << " failed\n";
            }
            JsonError(res, 500, "internal error");
        });

    if (!MountContent(*http, contentDir, error)) {
        s.store.reset();
        return false;
    }
    MountWeb(*http, webDir);
    s.api = std::make_unique<GameServicesApi>(*s.store, s.console);
    s.api->Register(*http);

    int bound = -1;
    // The two calls report differently, one with the chosen port and one with a bool. Both end up
    // in `bound`, where -1 stands for failure.
    if (o.port == 0) {
        bound = http->bind_to_any_port(o.address);
    } else if (http->bind_to_port(o.address, o.port)) {
        bound = o.port;
    }
    if (bound <= 0) {
        *error = "cannot listen on " + o.address + ":" + std::to_string(o.port);
        s.api.reset();
        s.store.reset();
        return false;
    }
    http->WidenBacklog();
    // From here on Stop can clean up, because it goes by this pointer.
    s.http = std::move(http);
    s.port = bound;
    // The thread holds its own share of the flag, which therefore outlives this call. The raw
    // server pointer stays valid because Stop joins the thread before it frees the server.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    s.thread = std::thread([server = s.http.get(), ended] {
        server->listen_after_bind();
        *ended = true;
    });
    // stop() is a no-op until the accept loop runs, so do not hand back a server that could not be stopped.
    while (!s.http->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (*ended) {
        *error = "the server stopped as soon as it started on " + o.address + ":" + std::to_string(bound);
        // `http` and the thread are already set, so a full Stop is needed here, not just dropping
        // the store.
        Stop();
        return false;
    }
    return true;
}

// The order matters: Shutdown lets the accept loop end, join waits for it, and only then do the
// server, the API and the store go. A second call returns at once, so the destructor may follow an
// explicit Stop. It must not run on the server's own thread, which it joins.
void Server::Stop() {
    Impl& s = *impl_;
    if (!s.http) return;
    s.http->Shutdown();
    if (s.thread.joinable()) s.thread.join();
    s.http.reset();
    s.api.reset();
    s.store.reset();
    s.port = 0;
}

}  // namespace pimoly::server
