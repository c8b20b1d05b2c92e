// The HTTPS client's body cap against a local server that sends bodies of any size, with and without a
// Content-Length: an answer past the cap fails with its reason, and the transfer stops early.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/HttpClient.h"
#include "support/TestBackend.h"

namespace {

constexpr size_t kCap = 1u << 20;
constexpr size_t kBlock = 64u << 10;

// Serves /sized/N (N bytes with their Content-Length) and /chunked/N (N bytes without one) on a free
// loopback port, counting what it managed to send.
class BodyServer {
  public:
    BodyServer()
        : server_((testsupport::TestBackend::Certificates() / "server.pem").c_str(),
                  (testsupport::TestBackend::Certificates() / "server.key").c_str()) {
        const std::string block(kBlock, 'x');
        server_.Get(R"(/sized/(\d+))",
                    [this, block](const httplib::Request& request, httplib::Response& response) {
                        const size_t total = std::stoull(request.matches[1]);
                        response.set_content_provider(
                            total, "application/json",
                            [this, block, total](size_t offset, size_t length, httplib::DataSink& sink) {
                                const size_t n = std::min({length, block.size(), total - offset});
                                if (!sink.write(block.data(), n)) return false;
                                sent_ += n;
                                return true;
                            },
                            [this](bool) { finished_ = true; });
                    });
        server_.Get(R"(/chunked/(\d+))",
                    [this, block](const httplib::Request& request, httplib::Response& response) {
                        const size_t total = std::stoull(request.matches[1]);
                        response.set_chunked_content_provider(
                            "application/json",
                            [this, block, total](size_t offset, httplib::DataSink& sink) {
                                if (offset >= total) {
                                    sink.done();
                                    return true;
                                }
                                const size_t n = std::min(block.size(), total - offset);
                                if (!sink.write(block.data(), n)) return false;
                                sent_ += n;
                                return true;
                            },
                            [this](bool) { finished_ = true; });
                    });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~BodyServer() {
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Waits until the server has given up on (or finished) the last body, and says how much it sent.
    size_t SentOnceFinished() {
        for (int i = 0; i < 500 && !finished_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(finished_) << "the server is still sending";
        return sent_;
    }
    void Reset() {
        sent_ = 0;
        finished_ = false;
    }

  private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<size_t> sent_{0};
    std::atomic<bool> finished_{false};
};

engine::HttpResponse Fetch(engine::HttpClient& client, const std::string& url) {
    engine::HttpRequest request;
    request.url = url;
    request.maxResponseBytes = kCap;
    std::optional<engine::HttpResponse> answer;
    client.Send(request, [&answer](const engine::HttpResponse& r) { answer = r; });
    for (int i = 0; i < 100 && !answer; ++i) client.Poll(0.2);
    EXPECT_TRUE(answer.has_value()) << url;
    return answer.value_or(engine::HttpResponse{});
}

TEST(HttpClientBodyCap, AnswersPastTheCapFailWithTheirReasonAndStopEarly) {
    ASSERT_FALSE(testsupport::TestBackend::Certificates().empty());
    BodyServer server;
    engine::HttpClient client((testsupport::TestBackend::Certificates() / "ca.pem").string());
    const std::string tooLarge = "the answer is larger than " + std::to_string(kCap) + " bytes";
    struct Case {
        const char* how;
        size_t bytes;
        bool ok;
    };
    const Case cases[] = {
        {"sized", kCap, true},
        {"chunked", kCap, true},
        {"sized", kCap + 1, false},
        {"chunked", kCap + 1, false},
        // Bodies a real answer never has: refused long before the server could send them.
        {"sized", 400u << 20, false},
        {"chunked", 400u << 20, false},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("/") + c.how + "/" + std::to_string(c.bytes);
        SCOPED_TRACE(path);
        server.Reset();
        const engine::HttpResponse response = Fetch(client, server.url(path));
        EXPECT_EQ(response.ok(), c.ok) << response.error;
        if (c.ok) {
            EXPECT_EQ(response.body.size(), c.bytes);
        } else {
            EXPECT_FALSE(response.answered);
            EXPECT_EQ(response.error, tooLarge);
            EXPECT_TRUE(response.body.empty());
            // What the sockets' buffers took before the client hung up, and no more.
            EXPECT_LT(server.SentOnceFinished(), size_t{48} << 20);
        }
    }
}

}  // namespace
