#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace pimoly::server {

struct ServerOptions {
    std::string address = "127.0.0.1";
    int port = 8443;  // 0: any free port; port() tells which one after Start()
    // Served under /cdn/html5-common. Empty: the repository's content/ folder.
    std::string contentDir;
    // The web build, served under /play/. Empty: the installed or built one; a missing folder is no error,
    // /play/ then answers 404.
    std::string webDir;
    // SQLite file, created when missing. Empty: an in-memory store that is gone when the server stops.
    std::string database;
    // PEM certificate (chain) and private key; both are required, the server speaks HTTPS only.
    std::string certFile;
    std::string keyFile;
    // Achievement and leaderboard definitions. Empty: the repository's server/console.json.
    std::string consoleFile;
    // The largest body read, chunk framing included; larger ones, and compressed ones, get 413.
    size_t maxBodyBytes = 1 << 20;
    // Worker threads; each keep-alive connection holds one while it is open. 0: picked from the CPU count.
    int threads = 0;
    // A connection's TLS handshake and each request's head must arrive within headSeconds, and a body
    // within bodySeconds after its head, however slowly the bytes trickle in; a late request gets 408.
    int headSeconds = 10;
    int bodySeconds = 30;
    // Connections at once from one client address; more are closed as soon as they are accepted. 0: no cap.
    int maxConnectionsPerAddress = 8;
};

// The backend in-process: Start() listens on a background thread; Stop() and the destructor end it.
class Server {
  public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the store, loads the definitions and binds. Returns once connections are accepted, or false
    // with a one-line reason.
    bool Start(std::string* error);
    // The bound port once started, else 0.
    int port() const;
    void Stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pimoly::server
