/*
 * Runs HTTPS requests through libcurl without blocking the caller. Send fills a Transfer, ties it
 * to an easy handle and stores both in transfers_; Poll drives the handles, and Finish takes out
 * those that have ended and collects their callbacks with the responses. A request that got no
 * handle waits in pendingFailures_, so its callback comes from Poll too. A Transfer must outlive
 * its easy handle, because libcurl keeps pointers to its body, its header list and the Transfer
 * itself.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <utility>

namespace engine {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void EnsureCurl() {
    // A function static is built once, on the first call, so libcurl's global set-up runs before
    // the first handle is made and later clients do not repeat it.
    static CurlGlobal global;
}

CURLM* Multi(void* p) {
    return static_cast<CURLM*>(p);
}

}  // namespace

struct HttpClient::Transfer {
    uint64_t id = 0;
    HttpRequest request;
    Callback done;
    HttpResponse response;
    curl_slist* headers = nullptr;
    bool tooLarge = false;

    ~Transfer() {
        if (headers) curl_slist_free_all(headers);
    }

    // libcurl takes a return value other than n as a failed write. With a cap of 100 and 90 bytes
    // held, a block of 20 is refused whole, while one of 10 still fits. tooLarge lets Finish tell
    // this from other write errors.
    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (t->response.body.size() + n > t->request.maxResponseBytes) {
            t->tooLarge = true;
            return 0;  // stops the transfer
        }
        t->response.body.append(data, n);
        return n;
    }
};

HttpClient::HttpClient(std::string caBundle) : caBundle_(std::move(caBundle)) {
    EnsureCurl();
    multi_ = curl_multi_init();
    CURLSH* share = curl_share_init();
    if (share) curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    cookies_ = share;
}

HttpClient::~HttpClient() {
    // Easy handles go first: the cookie share cannot be freed while one still uses it, and a
    // Transfer's header list must last until its handle is gone. Callbacks of unfinished requests
    // are dropped without running.
    for (auto& [easy, transfer] : transfers_) {
        curl_multi_remove_handle(Multi(multi_), static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
    }
    transfers_.clear();
    if (multi_) curl_multi_cleanup(Multi(multi_));
    if (cookies_) curl_share_cleanup(static_cast<CURLSH*>(cookies_));
}

uint64_t HttpClient::Send(HttpRequest request, Callback done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = nextId_++;
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
        // Nothing to send with; the answer is a failure all the same, from the next Poll.
        transfer->response.error = "no HTTP transfer could be made";
        // Queued rather than answered here, so the caller has the id before the callback runs.
        pendingFailures_.push_back(std::move(transfer));
        return pendingFailures_.back()->id;
    }
    const HttpRequest& r = transfer->request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, r.timeoutMilliseconds);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, r.timeoutMilliseconds);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle_.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle_.c_str());
    // An answer that declares more than it may bring is refused before its body; one that does not say
    // is cut off by the write callback once it passes the cap.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxResponseBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    if (r.useCookies && cookies_) {
        curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(cookies_));
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    }
    for (const auto& header : r.headers)
        transfer->headers = curl_slist_append(transfer->headers, header.c_str());
    // PUT is a POST with the verb replaced, so both share the body options. DELETE replaces the
    // verb of a GET in the same way and sends no body. Another method name goes out as a plain
    // GET.
    if (r.method == "POST" || r.method == "PUT") {
        if (r.method == "PUT") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and does not copy the bytes, so the body must stay unchanged
        // in the Transfer. The explicit size lets it contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    } else {
        if (r.method == "DELETE") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (transfer->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    // Taken now because the next line moves transfer away. The object keeps its address on the
    // heap, so the pointer given as WRITEDATA stays valid.
    const uint64_t id = transfer->id;
    transfers_.emplace(easy, std::move(transfer));
    curl_multi_add_handle(Multi(multi_), easy);
    return id;
}

void HttpClient::Cancel(uint64_t id) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
        if (it->second->id != id) continue;
        // The handle is detached and freed before the erase, since it still points into the
        // Transfer.
        curl_multi_remove_handle(Multi(multi_), static_cast<CURL*>(it->first));
        curl_easy_cleanup(static_cast<CURL*>(it->first));
        transfers_.erase(it);
        return;
    }
    for (auto it = pendingFailures_.begin(); it != pendingFailures_.end(); ++it) {
        if ((*it)->id == id) {
            pendingFailures_.erase(it);
            return;
        }
    }
}

void HttpClient::Finish(void* easyHandle, int code, std::vector<std::pair<Callback, HttpResponse>>& done) {
    auto it = transfers_.find(easyHandle);
    if (it == transfers_.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    transfers_.erase(it);
    CURL* easy = static_cast<CURL*>(easyHandle);
    HttpResponse& response = transfer->response;
    const CURLcode result = static_cast<CURLcode>(code);
    // An HTTP error status is still an answer: a 404 sets answered and status, and ok() is false.
    // The other branch handles transfers that broke off, whose partial body is thrown away.
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.answered = true;
        response.status = status;
    } else {
        response.body.clear();
        // The cap is passed in two ways: Write refused a block, or libcurl refused the declared
        // length.
        const bool tooLarge = transfer->tooLarge || result == CURLE_FILESIZE_EXCEEDED;
        response.error = tooLarge ? "the answer is larger than " +
                                        std::to_string(transfer->request.maxResponseBytes) + " bytes"
                                  : curl_easy_strerror(result);
    }
    curl_multi_remove_handle(Multi(multi_), easy);
    curl_easy_cleanup(easy);
    done.emplace_back(std::move(transfer->done), std::move(response));
}

void HttpClient::Poll(double settleSeconds) {
    // Called every frame; most frames have nothing in flight.
    if (transfers_.empty() && pendingFailures_.empty()) return;
    std::vector<std::pair<Callback, HttpResponse>> done;
    for (auto& failed : pendingFailures_)
        done.emplace_back(std::move(failed->done), std::move(failed->response));
    pendingFailures_.clear();
    if (multi_) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(settleSeconds);
        for (;;) {
            int running = 0;
            curl_multi_perform(Multi(multi_), &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
                // The result goes by value because Finish removes the handle, after which message
                // may no longer be read.
                if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result, done);
            }
            // With settleSeconds at 0 the loop makes a single pass and never waits.
            if (transfers_.empty() || settleSeconds <= 0.0 || std::chrono::steady_clock::now() >= deadline)
                break;
            // Wakes when a socket is ready or after 20 ms, so the deadline is looked at again even
            // when the network is silent.
            curl_multi_poll(Multi(multi_), nullptr, 0, 20, nullptr);
        }
    }
    // Callbacks last: they may start new requests, which belong to the next Poll.
    for (auto& [callback, response] : done) {
        // Calling an empty std::function would throw, so a request sent without a callback is
        // passed over.
        if (callback) callback(response);
    }
}

}  // namespace engine
