#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";  // GET, POST, PUT or DELETE
    std::string url;             // https:// only
    std::vector<std::string> headers;
    std::string body;  // sent with POST and PUT
    long timeoutMilliseconds = 10000;
    // An answer longer than this fails: refused at once when its Content-Length says so, else cut off as
    // soon as the bytes received pass it. Nothing larger is ever held in memory.
    size_t maxResponseBytes = 4u << 20;
    // Keeps and sends the cookies of earlier answers (the content server's session).
    bool useCookies = false;
};

struct HttpResponse {
    bool answered = false;  // an HTTP answer arrived, whatever its status
    long status = 0;
    std::string body;
    std::string error;  // why no usable answer came, for the log
    bool ok() const { return answered && status >= 200 && status < 300; }
};

// HTTPS over libcurl's multi interface, on the main thread and without blocking it: Send starts a transfer
// and Poll, once a frame, moves every transfer on and runs the callbacks of those that have finished.
// Certificates are always checked, against the CA bundle when one is set (a local backend's own
// authority) and against the system's otherwise. In a web page the browser's fetch() does the transfers,
// with the browser's own certificate checks and cookies; the caps, timeouts and failures are the same.
class HttpClient;
void HttpClientTransferEnded(double id, int status, char* data, int length, char* error);

class HttpClient {
  public:
    using Callback = std::function<void(const HttpResponse&)>;

    explicit HttpClient(std::string caBundle = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const std::string& caBundle() const { return caBundle_; }
    // Starts a request; its callback runs from a later Poll. Returns an id for Cancel.
    uint64_t Send(HttpRequest request, Callback done);
    // Drops a request; its callback never runs.
    void Cancel(uint64_t id);
    // Moves the transfers on. With settleSeconds above 0 it waits until none is left in flight (or that
    // long), so a headless run, whose frames take no real time, sees every answer in the frame after its
    // request.
    void Poll(double settleSeconds = 0.0);
    size_t inFlight() const { return transfers_.size() + pendingFailures_.size(); }

  private:
    // The web build's transfers end in the page, between frames (src/platform/web/WebHttpClient.cpp).
    friend void HttpClientTransferEnded(double id, int status, char* data, int length, char* error);
    struct Transfer;
    void Finish(void* easy, int result, std::vector<std::pair<Callback, HttpResponse>>& done);

    std::string caBundle_;
    // libcurl's handles (unused where the browser transfers).
    [[maybe_unused]] void* multi_ = nullptr;
    [[maybe_unused]] void* cookies_ = nullptr;
    uint64_t nextId_ = 1;
    std::map<void*, std::unique_ptr<Transfer>> transfers_;
    std::vector<std::unique_ptr<Transfer>> pendingFailures_;
};

}  // namespace engine
