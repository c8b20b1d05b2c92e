#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <httplib.h>

namespace pimoly::server {

struct ConnectionLimits {
    size_t threads = 16;
    // Read from a body, chunk framing included; a Content-Length above it is refused unread.
    size_t maxBodyBytes = 1 << 20;
    // The TLS handshake and each request's head must arrive within `head`, the body within `body` after
    // the head: httplib's read timeout starts again on every byte, so a trickle alone never ends.
    std::chrono::milliseconds head{10'000};
    std::chrono::milliseconds body{30'000};
    // Connections at once from one peer address, queued ones included; 0: no cap.
    int perAddress = 8;
};

// Why the request being answered was cut short, as the status and error text to answer with.
struct Refusal {
    int status;
    const char* text;
};

// httplib's HTTPS server with the connections served by code of ours: the accept thread admits each one
// (or closes it at once when its address has too many open), a pool serves them, and every read runs
// against the request's deadline and byte budget. httplib still parses and routes the requests.
class TlsServer : public httplib::SSLServer {
  public:
    TlsServer(const std::function<bool(SSL_CTX&)>& setupContext, const ConnectionLimits& limits);
    ~TlsServer() override;
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    // The packaged httplib listens with a backlog of 5, so a burst of players connecting at once (every
    // game starting after an update) overflows it and waits out SYN retries. Linux lets listen() be called
    // again on a listening socket to widen it.
    void WidenBacklog();
    // Stops accepting and ends the connections that wait for a client at once; answers being written
    // are finished.
    void Shutdown();

    // Set on a worker thread while it answers a request that this server cut short.
    static std::optional<Refusal> CurrentRefusal();

  private:
    class Queue;
    class Connection;
    struct Peer {
        std::string address;
        int port = 0;
    };

    bool process_and_close_socket(socket_t sock) override;
    void Serve(socket_t sock, const Peer& peer);
    bool Admit(const std::string& address);
    void Release(const std::string& address);

    ConnectionLimits limits_;
    int wake_ = -1;  // an eventfd that becomes readable on Shutdown()
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::unordered_map<std::string, int> open_;  // by peer address
    // Made and joined by the accept loop's queue; used on the accept thread only.
    std::unique_ptr<httplib::ThreadPool> workers_;
    // A connection is served start to end on one worker thread, so the error handler, called from inside
    // httplib on that thread, finds the connection of the request it answers here.
    static thread_local const Connection* serving_;
};

}  // namespace pimoly::server
