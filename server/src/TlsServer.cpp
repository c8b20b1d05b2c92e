#include "TlsServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace pimoly::server {
namespace {

using Clock = std::chrono::steady_clock;

// The request line and every header together; httplib's own line limits apply only once a line has ended,
// and it keeps all of it in memory until then.
constexpr size_t kHeadMaxBytes = 64 << 10;
// After a request refused for its size, how long the rest is read and dropped so that the client, still
// sending, gets to read the answer instead of a reset.
constexpr auto kLinger = std::chrono::seconds(2);

constexpr Refusal kBadLength{400, "the Content-Length is not a number"};
constexpr Refusal kBodyTooLarge{413, "the body is too large"};
constexpr Refusal kEncoded{413, "a body must be sent plain or chunked, not compressed or otherwise encoded"};
constexpr Refusal kHeadTooLarge{431, "the request head is too large"};
constexpr Refusal kTooSlow{408, "the request did not arrive in time"};

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

void CloseSocket(socket_t sock) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

int PollMillis(Clock::duration left) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::clamp<int64_t>(ms, 1, INT_MAX));
}

}  // namespace

// httplib's accept loop hands each socket to its task queue. This one runs the hand-off on the accept
// thread itself: process_and_close_socket only admits the connection and passes it to the pool, so a
// refused one is closed at once, whatever the workers are doing.
class TlsServer::Queue : public httplib::TaskQueue {
  public:
    explicit Queue(TlsServer& server) : server_(server) {
        server_.workers_ = std::make_unique<httplib::ThreadPool>(server_.limits_.threads);
    }
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {
        server_.workers_->shutdown();
        server_.workers_.reset();
    }

  private:
    TlsServer& server_;
};

// One client's TLS connection as the stream httplib reads requests from and writes answers to. The socket
// is non-blocking; every wait is a poll() that also wakes on Shutdown().
class TlsServer::Connection : public httplib::Stream {
  public:
    Connection(const TlsServer& server, socket_t sock, SSL* ssl, const Peer& peer)
        : server_(server), sock_(sock), ssl_(ssl), peer_(peer) {}

    std::optional<Refusal> refusal;  // why a read of this request was refused
    bool closeAfter = false;         // the connection cannot carry another request
    bool linger = false;

    // The head of the next request, the TLS handshake for the first, is due by `deadline`.
    void BeginRequest(Clock::time_point deadline) {
        phase_ = Phase::Head;
        deadline_ = deadline;
        headBytes_ = 0;
        bodyBytes_ = 0;
        refuseBody_.reset();
    }

    bool Handshake() {
        for (;;) {
            ERR_clear_error();
            const int rc = SSL_accept(ssl_);
            if (rc == 1) return true;
            const int error = SSL_get_error(ssl_, rc);
            if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) ||
                WaitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, ReadBy(), true) != Wait::Ready)
                return false;
        }
    }

    // Between requests: true once the next one has started to arrive within the keep-alive time.
    bool WaitForNextRequest(std::chrono::seconds keepAlive) {
        return SSL_has_pending(ssl_) || WaitFor(POLLIN, Clock::now() + keepAlive, true) == Wait::Ready;
    }

    // Called by httplib once the head is parsed, before anything of the body is read.
    void BeginBody(httplib::Request& req) {
        phase_ = Phase::Body;
        deadline_ = Clock::now() + server_.limits_.body;
        const bool hasLength = req.has_header("Content-Length");
        const bool hasTransfer = req.has_header("Transfer-Encoding");
        // httplib would inflate gzip or brotli with no bound, and reads a transfer coding other than
        // chunked as a body without a length; the API takes neither.
        for (auto [it, end] = req.headers.equal_range("Content-Encoding"); it != end; ++it)
            if (!SameText(Trimmed(it->second), "identity")) refuseBody_ = kEncoded;
        for (auto [it, end] = req.headers.equal_range("Transfer-Encoding"); it != end; ++it)
            if (!SameText(Trimmed(it->second), "chunked")) refuseBody_ = kEncoded;
        if (hasLength && !hasTransfer) {
            const std::string length = req.get_header_value("Content-Length");
            // httplib would take "12abc" as 12 and the rest as the next request.
            if (length.empty() ||
                !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
                refuseBody_ = kBadLength;
            else if (std::strtoull(length.c_str(), nullptr, 10) > server_.limits_.maxBodyBytes)
                refuseBody_ = kBodyTooLarge;
        }
        // A request with neither has no body; httplib would read one until the client closes.
        if (!hasLength && !hasTransfer &&
            (req.method == "POST" || req.method == "PUT" || req.method == "PATCH"))
            req.set_header("Content-Length", "0");
        // Both: the chunked framing decides, and the connection is not trusted with another request.
        if ((hasLength && hasTransfer) || refuseBody_) closeAfter = true;
    }

    // What is left of the refused request is read and dropped for a short while, then the connection closes.
    void Linger() {
        ERR_clear_error();
        SSL_shutdown(ssl_);
        ::shutdown(sock_, SHUT_WR);
        const auto until = Clock::now() + kLinger;
        char buffer[16 << 10];
        while (WaitFor(POLLIN, until, true) == Wait::Ready && ::recv(sock_, buffer, sizeof buffer, 0) > 0) {
        }
    }

    bool is_readable() const override {
        return SSL_has_pending(ssl_) || WaitFor(POLLIN, ReadBy(), true) == Wait::Ready;
    }
    bool is_writable() const override { return WaitFor(POLLOUT, WriteBy(), false) == Wait::Ready; }

    ssize_t read(char* ptr, size_t size) override {
        if (refusal) return -1;
        const bool head = phase_ == Phase::Head;
        size_t& used = head ? headBytes_ : bodyBytes_;
        const size_t budget = head ? kHeadMaxBytes : server_.limits_.maxBodyBytes;
        if (!head && refuseBody_) return Refuse(*refuseBody_);
        if (used >= budget) return Refuse(head ? kHeadTooLarge : kBodyTooLarge);
        const int length = static_cast<int>(std::min({size, budget - used, size_t{INT_MAX}}));
        const Clock::time_point by = ReadBy();
        for (;;) {
            ERR_clear_error();
            const int n = SSL_read(ssl_, ptr, length);
            if (n > 0) {
                used += static_cast<size_t>(n);
                return n;
            }
            const int error = SSL_get_error(ssl_, n);
            if (error == SSL_ERROR_ZERO_RETURN) return 0;
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return -1;
            switch (WaitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, by, true)) {
                case Wait::Ready:
                    continue;
                case Wait::Late:
                    return Refuse(kTooSlow);
                case Wait::Stopped:
                    return -1;
            }
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        const int length = static_cast<int>(std::min(size, size_t{INT_MAX}));
        const Clock::time_point by = WriteBy();
        for (;;) {
            ERR_clear_error();
            const int n = SSL_write(ssl_, ptr, length);
            if (n > 0) return n;
            const int error = SSL_get_error(ssl_, n);
            if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) ||
                WaitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, by, false) != Wait::Ready)
                return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.address;
        port = peer_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        char host[NI_MAXHOST] = "";
        char service[NI_MAXSERV] = "";
        if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                        sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(service);
        }
    }
    socket_t socket() const override { return sock_; }

  private:
    enum class Phase { Head, Body };
    enum class Wait { Ready, Late, Stopped };

    ssize_t Refuse(const Refusal& why) {
        refusal = why;
        closeAfter = true;
        // Refused for what it is, the request may still be arriving; a late one is not worth waiting for.
        linger = why.status != kTooSlow.status;
        return -1;
    }

    // A read waits for its next bytes as long as httplib's read timeout allows, and never past the
    // request's deadline.
    Clock::time_point ReadBy() const {
        const auto idle = std::chrono::seconds(server_.read_timeout_sec_) +
                          std::chrono::microseconds(server_.read_timeout_usec_);
        return std::min(deadline_, Clock::now() + idle);
    }
    Clock::time_point WriteBy() const {
        return Clock::now() + std::chrono::seconds(server_.write_timeout_sec_) +
               std::chrono::microseconds(server_.write_timeout_usec_);
    }

    Wait WaitFor(short events, Clock::time_point until, bool stoppable) const {
        for (;;) {
            const auto left = until - Clock::now();
            if (left <= Clock::duration::zero()) return Wait::Late;
            pollfd fds[2] = {{sock_, events, 0}, {server_.wake_, POLLIN, 0}};
            const int n = ::poll(fds, stoppable ? 2 : 1, PollMillis(left));
            if (n < 0 && errno == EINTR) continue;
            // A failed poll or a socket error: the next TLS call says what happened.
            if (n < 0) return Wait::Ready;
            if (n == 0) continue;
            if (stoppable && fds[1].revents != 0) return Wait::Stopped;
            return Wait::Ready;
        }
    }

    const TlsServer& server_;
    socket_t sock_;
    SSL* ssl_;
    Peer peer_;
    Phase phase_ = Phase::Head;
    Clock::time_point deadline_;
    size_t headBytes_ = 0;
    size_t bodyBytes_ = 0;
    std::optional<Refusal> refuseBody_;
};

thread_local const TlsServer::Connection* TlsServer::serving_ = nullptr;

TlsServer::TlsServer(const std::function<bool(SSL_CTX&)>& setupContext, const ConnectionLimits& limits)
    : httplib::SSLServer(setupContext), limits_(limits), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    new_task_queue = [this] { return new Queue(*this); };
}

TlsServer::~TlsServer() {
    if (wake_ >= 0) ::close(wake_);
}

void TlsServer::WidenBacklog() {
    ::listen(svr_sock_, SOMAXCONN);
}

void TlsServer::Shutdown() {
    stopping_ = true;
    const uint64_t one = 1;
    if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
        // Only a full counter fails, and then it is readable already.
    }
    stop();
}

std::optional<Refusal> TlsServer::CurrentRefusal() {
    return serving_ ? serving_->refusal : std::nullopt;
}

// On the accept thread (see Queue): admit, then hand over to the pool.
bool TlsServer::process_and_close_socket(socket_t sock) {
    Peer peer;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        peer = {host, std::atoi(service)};
    }
    if (peer.address.empty() || stopping_ || !Admit(peer.address)) {
        CloseSocket(sock);
        return false;
    }
    workers_->enqueue([this, sock, peer] {
        Serve(sock, peer);
        Release(peer.address);
    });
    return true;
}

bool TlsServer::Admit(const std::string& address) {
    std::lock_guard lock(mutex_);
    int& open = open_[address];
    if (limits_.perAddress > 0 && open >= limits_.perAddress) return false;
    ++open;
    return true;
}

void TlsServer::Release(const std::string& address) {
    std::lock_guard lock(mutex_);
    if (const auto it = open_.find(address); it != open_.end() && --it->second <= 0) open_.erase(it);
}

void TlsServer::Serve(socket_t sock, const Peer& peer) {
    SSL* ssl = stopping_ ? nullptr : SSL_new(ssl_context());
    if (!ssl || fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK) != 0 || SSL_set_fd(ssl, sock) != 1) {
        SSL_free(ssl);
        CloseSocket(sock);
        return;
    }
    // Answers go out record by record, so the write timeout counts from the last progress.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE);
    Connection connection(*this, sock, ssl, peer);
    serving_ = &connection;
    connection.BeginRequest(Clock::now() + limits_.head);
    bool ok = connection.Handshake();
    const size_t most = keep_alive_max_count_;
    for (size_t left = most; ok && left > 0 && !stopping_; --left) {
        if (left != most) {
            if (!connection.WaitForNextRequest(std::chrono::seconds(keep_alive_timeout_sec_))) break;
            connection.BeginRequest(Clock::now() + limits_.head);
        }
        bool closed = false;
        ok = process_request(connection, left == 1, closed, [&](httplib::Request& req) {
            req.ssl = ssl;
            connection.BeginBody(req);
        });
        if (closed || connection.closeAfter) break;
    }
    if (connection.linger) {
        connection.Linger();
    } else if (ok) {
        ERR_clear_error();
        SSL_shutdown(ssl);
    }
    serving_ = nullptr;
    SSL_free(ssl);
    CloseSocket(sock);
}

}  // namespace pimoly::server
