// HttpClient in a web page: the browser's fetch() does the transfer, so the page's own origin, its
// certificate checks and its cookie jar apply. emscripten's fetch library is not used: closing one of its
// transfers in flight frees the memory its request still writes to when the answer comes.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/net/HttpClient.h"

namespace engine {

namespace {

HttpClient* g_client = nullptr;

// Starts a transfer (pre.js does it); its end reaches pimoly_http_done with the same id, unless it is
// aborted first.
EM_JS(void, pimoly_http_start,
      (double id, const char* method, const char* url, const char* headers, const char* body, int bodyLength,
       double timeoutMilliseconds, double maxBytes),
      {
          Module.pimolyHttp.start(
              id, UTF8ToString(method), UTF8ToString(url), JSON.parse(UTF8ToString(headers)),
              bodyLength >= 0 ? HEAPU8.slice(body, body + bodyLength) : null, timeoutMilliseconds, maxBytes);
      });

EM_JS(void, pimoly_http_abort, (double id), { Module.pimolyHttp.abort(id); });

std::string HeadersJson(const std::vector<std::string>& lines) {
    nlohmann::json headers = nlohmann::json::object();
    for (const std::string& line : lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        size_t value = colon + 1;
        while (value < line.size() && line[value] == ' ') ++value;
        headers[line.substr(0, colon)] = line.substr(value);
    }
    return headers.dump();
}

}  // namespace

struct HttpClient::Transfer {
    uint64_t id = 0;
    HttpRequest request;
    Callback done;
    HttpResponse response;
    bool finished = false;
};

HttpClient::HttpClient(std::string caBundle) : caBundle_(std::move(caBundle)) {
    // One client answers the page's transfers; the browser trusts its own authorities.
    g_client = this;
}

HttpClient::~HttpClient() {
    for (auto& [key, transfer] : transfers_) pimoly_http_abort(static_cast<double>(transfer->id));
    transfers_.clear();
    if (g_client == this) g_client = nullptr;
}

uint64_t HttpClient::Send(HttpRequest request, Callback done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = nextId_++;
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    const HttpRequest& r = transfer->request;
    const uint64_t id = transfer->id;
    // As on the desktop: HTTPS only, and the methods the game uses.
    const bool known = r.method == "GET" || r.method == "POST" || r.method == "PUT" || r.method == "DELETE";
    if (!r.url.starts_with("https://") || !known) {
        transfer->response.error =
            !known ? "unsupported method " + r.method : "only https:// addresses are fetched";
        pendingFailures_.push_back(std::move(transfer));
        return id;
    }
    const bool withBody = r.method == "POST" || r.method == "PUT";
    pimoly_http_start(static_cast<double>(id), r.method.c_str(), r.url.c_str(),
                      HeadersJson(r.headers).c_str(), r.body.data(),
                      withBody ? static_cast<int>(r.body.size()) : -1,
                      static_cast<double>(r.timeoutMilliseconds), static_cast<double>(r.maxResponseBytes));
    transfers_.emplace(reinterpret_cast<void*>(static_cast<uintptr_t>(id)), std::move(transfer));
    return id;
}

void HttpClient::Cancel(uint64_t id) {
    const auto it = transfers_.find(reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    if (it != transfers_.end()) {
        if (!it->second->finished) pimoly_http_abort(static_cast<double>(id));
        transfers_.erase(it);
        return;
    }
    for (auto failed = pendingFailures_.begin(); failed != pendingFailures_.end(); ++failed) {
        if ((*failed)->id == id) {
            pendingFailures_.erase(failed);
            return;
        }
    }
}

void HttpClient::Finish(void* key, int status, std::vector<std::pair<Callback, HttpResponse>>&) {
    // The browser ended a transfer between two frames; its callback waits for the next Poll.
    const auto it = transfers_.find(key);
    if (it == transfers_.end()) return;
    Transfer& transfer = *it->second;
    transfer.finished = true;
    transfer.response.answered = status >= 0;
    transfer.response.status = status >= 0 ? status : 0;
}

void HttpClient::Poll(double /*settleSeconds*/) {
    // A page cannot wait for the network inside a frame: answers come between frames.
    if (transfers_.empty() && pendingFailures_.empty()) return;
    std::vector<std::pair<Callback, HttpResponse>> done;
    for (auto& failed : pendingFailures_)
        done.emplace_back(std::move(failed->done), std::move(failed->response));
    pendingFailures_.clear();
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if (!it->second->finished) {
            ++it;
            continue;
        }
        done.emplace_back(std::move(it->second->done), std::move(it->second->response));
        it = transfers_.erase(it);
    }
    // Callbacks last: they may start new requests, which belong to the next Poll.
    for (auto& [callback, response] : done) {
        if (callback) callback(response);
    }
}

void HttpClientTransferEnded(double id, int status, char* data, int length, char* error) {
    HttpClient* client = g_client;
    if (client) {
        const auto key = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        const auto it = client->transfers_.find(key);
        // A cancelled transfer has no entry left: its answer is dropped.
        if (it != client->transfers_.end()) {
            HttpResponse& response = it->second->response;
            if (status >= 0 && data && length > 0) response.body.assign(data, static_cast<size_t>(length));
            if (status < 0 && error) response.error = error;
            std::vector<std::pair<HttpClient::Callback, HttpResponse>> none;
            client->Finish(key, status, none);
        }
    }
    std::free(data);
    std::free(error);
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void pimoly_http_done(double id, int status, char* data, int length,
                                                      char* error) {
    engine::HttpClientTransferEnded(id, status, data, length, error);
}
