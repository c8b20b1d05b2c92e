// Connections: a client that trickles its bytes is cut off instead of holding a worker, and one address
// cannot take every connection.
#include <gtest/gtest.h>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace pimoly::server::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A TCP connection to the test server from `source`, a loopback address of the test's choosing: the
// server tells clients apart by their address.
int ConnectFrom(const std::string& source, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

bool Readable(int fd, std::chrono::milliseconds wait) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
}

// On a plain TCP connection: true once the server has closed it, within `wait`.
bool ClosedByServer(int fd, std::chrono::milliseconds wait) {
    char byte;
    return Readable(fd, wait) && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

// A TLS client on a socket of its own that checks the server's certificate against the test authority.
// The socket is non-blocking so that it can tell "nothing yet" from "the server has answered or closed".
class TlsPeer {
  public:
    explicit TlsPeer(int fd) : fd_(fd), ctx_(SSL_CTX_new(TLS_client_method())) {
        SSL_CTX_load_verify_locations(ctx_, TestCertificates().ca.c_str(), nullptr);
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
        ssl_ = SSL_new(ctx_);
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), "127.0.0.1");
        SSL_set_fd(ssl_, fd_);
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~TlsPeer() {
        SSL_free(ssl_);
        SSL_CTX_free(ctx_);
        ::close(fd_);
    }
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;

    bool Handshake(std::chrono::milliseconds wait) {
        const auto until = Clock::now() + wait;
        for (;;) {
            const int rc = SSL_connect(ssl_);
            if (rc == 1) return SSL_get_verify_result(ssl_) == X509_V_OK;
            if (SSL_get_error(ssl_, rc) != SSL_ERROR_WANT_READ || Clock::now() > until) return false;
            Readable(fd_, 50ms);
        }
    }
    bool Send(std::string_view bytes) {
        return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) ==
               static_cast<int>(bytes.size());
    }
    // True once the server has sent an answer or closed, within `wait`; session tickets do not count.
    bool Ended(std::chrono::milliseconds wait) {
        if (!Readable(fd_, wait)) return false;
        char buffer[4096];
        const int n = SSL_read(ssl_, buffer, sizeof buffer);
        if (n > 0) received_.append(buffer, static_cast<size_t>(n));
        return n > 0 || SSL_get_error(ssl_, n) != SSL_ERROR_WANT_READ;
    }
    // The status line of the answer to `request`, or "" when none came within `wait`.
    std::string Ask(const std::string& request, std::chrono::milliseconds wait) {
        if (!Handshake(wait) || !Send(request)) return {};
        const auto until = Clock::now() + wait;
        while (received_.find("\r\n") == std::string::npos && Clock::now() < until)
            if (Ended(50ms) && received_.empty()) return {};
        return received_.substr(0, received_.find("\r\n"));
    }

  private:
    int fd_;
    SSL_CTX* ctx_;
    SSL* ssl_ = nullptr;
    std::string received_;
};

class ServerSlowClients : public ServerTest {
  protected:
    void Adjust(ServerOptions& options) override {
        options.threads = 2;
        options.headSeconds = 1;
        options.bodySeconds = 1;
    }
};

// Each slow client sends a byte every 200 ms, well inside the read timeout that restarts on every byte.
TEST_F(ServerSlowClients, TricklingClientsAreCutOffAndTheOthersAnswered) {
    enum class Trickle { Handshake, Head, Body };
    const struct {
        const char* what;
        Trickle trickle;
    } kCases[] = {
        {"a TLS handshake", Trickle::Handshake},
        {"a request head", Trickle::Head},
        {"a body", Trickle::Body},
    };
    constexpr int kSlow = 4;  // twice the workers
    constexpr auto kGiveUp = 45s;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<char> cutOff(kSlow, 0);
        std::atomic<bool> failed{false};  // the others were not answered: no need to trickle on
        std::vector<std::thread> slow;
        for (int i = 0; i < kSlow; ++i) {
            slow.emplace_back([&, i] {
                // Each from its own address, so that no cap on one address is what stops them.
                const int fd = ConnectFrom("127.0.0." + std::to_string(10 + i), server_->port());
                if (fd < 0) return;
                const auto until = Clock::now() + kGiveUp;
                if (c.trickle == Trickle::Handshake) {
                    // A record header that announces 512 bytes, then the bytes one by one.
                    ::send(fd, "\x16\x03\x01\x02\x00", 5, MSG_NOSIGNAL);
                    while (Clock::now() < until && !cutOff[i] && !failed) {
                        cutOff[i] = ClosedByServer(fd, 200ms) || ::send(fd, "", 1, MSG_NOSIGNAL) != 1;
                    }
                    ::close(fd);
                    return;
                }
                TlsPeer peer(fd);
                if (!peer.Handshake(kGiveUp)) {
                    cutOff[i] = true;  // on a slow machine the deadline can end it this early
                    return;
                }
                // Then a header that never ends, or a body that never comes in full.
                peer.Send(c.trickle == Trickle::Head
                              ? "GET /cdn/html5-common/ourgames.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
                              : "POST /v1/players HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n");
                while (Clock::now() < until && !cutOff[i] && !failed) {
                    cutOff[i] = peer.Ended(200ms) || !peer.Send(c.trickle == Trickle::Body ? " " : "a");
                }
            });
        }
        std::this_thread::sleep_for(300ms);  // the slow ones connect first and hold both workers

        auto client = MakeClient(server_->port());
        client->set_connection_timeout(30);
        client->set_read_timeout(30);
        const auto answer = client->Get("/cdn/html5-common/ourgames.json");
        failed = !answer || answer->status != 200;
        EXPECT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer ? answer->status : 0, 200);
        for (auto& thread : slow) thread.join();
        for (int i = 0; i < kSlow; ++i) EXPECT_TRUE(cutOff[i]) << "slow client " << i << " was never cut off";
    }
}

class ServerAddressCap : public ServerTest {
  protected:
    void Adjust(ServerOptions& options) override {
        options.threads = 4;
        options.maxConnectionsPerAddress = 2;
        options.headSeconds = 30;  // the admitted ones stay open while the test looks
    }
};

TEST_F(ServerAddressCap, OneAddressGetsNoMoreThanItsShare) {
    const std::string crowd = "127.0.0.30";
    std::vector<int> admitted = {ConnectFrom(crowd, server_->port()), ConnectFrom(crowd, server_->port())};
    const int extra = ConnectFrom(crowd, server_->port());
    ASSERT_GE(admitted[0], 0);
    ASSERT_GE(admitted[1], 0);
    ASSERT_GE(extra, 0);
    EXPECT_TRUE(ClosedByServer(extra, 10s)) << "a third connection from one address was let in";
    for (const int fd : admitted)
        EXPECT_FALSE(ClosedByServer(fd, 0ms)) << "an admitted connection was closed";
    ::close(extra);

    // Other addresses are served meanwhile.
    EXPECT_EQ(Send("GET", "/cdn/html5-common/ourgames.json").status, 200);

    // A place comes back once a connection of that address ends.
    for (const int fd : admitted) ::close(fd);
    std::string status;
    for (int attempt = 0; attempt < 50 && status.empty(); ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(100ms);
        TlsPeer peer(ConnectFrom(crowd, server_->port()));
        status = peer.Ask(
            "GET /cdn/html5-common/ourgames.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
            5s);
    }
    EXPECT_EQ(status, "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace pimoly::server::testing
