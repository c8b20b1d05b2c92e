#include "services/NetworkManager.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "resources/LocaleManager.h"
#include "ui/UIController.h"

#ifndef PIMOLY_CONTENT_SERVER_URL
#error "PIMOLY_CONTENT_SERVER_URL must come from the build settings"
#endif

namespace pimoly {

namespace {

constexpr long kTimeoutMilliseconds = 10000;

size_t AppendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void SetLoading(bool shown) {
    if (auto* ui = UIController::instance()) ui->SetActiveLoading(shown);
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void EnsureCurl() {
    static CurlGlobal global;
}

// One easy handle per request; nullopt on any failure of the exchange, an HTTP error status included.
std::optional<std::string> Fetch(const std::string& url, CURLSH* cookies, const char* method,
                                 const std::string* body) {
    CURL* curl = curl_easy_init();
    if (!curl) return std::nullopt;
    std::string received;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTimeoutMilliseconds);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    if (cookies) {
        curl_easy_setopt(curl, CURLOPT_SHARE, cookies);
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    }
    if (method && std::string(method) == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body ? body->c_str() : "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body ? body->size() : 0));
    } else {
        // Only a POST carries its body; any other request declares none, so the server never waits for one.
        headers = curl_slist_append(headers, "Content-Length: 0");
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) return std::nullopt;
    return received;
}

}  // namespace

// The cookie store shared by every text request for the manager's lifetime.
struct NetworkManager::Http {
    Http() {
        EnsureCurl();
        cookies = curl_share_init();
        if (cookies) curl_share_setopt(cookies, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~Http() {
        if (cookies) curl_share_cleanup(cookies);
    }
    CURLSH* cookies = nullptr;
};

NetworkManager::NetworkManager() : m_ServerURL(PIMOLY_CONTENT_SERVER_URL), http_(std::make_unique<Http>()) {}

NetworkManager::~NetworkManager() = default;

void NetworkManager::Awake() {
    if (!s_instance) s_instance = this;
    if (s_instance.get() == this) world().DontDestroyOnLoad(&gameObject());
}

void NetworkManager::SendToPacket(RequestMethodType methodType, std::string reqType,
                                  std::optional<std::string> messge_str,
                                  std::function<void(const std::string&)> completeCallback,
                                  std::function<void()> failCallback) {
    req_queue.push_back({methodType, std::move(reqType), std::move(messge_str), std::move(completeCallback),
                         std::move(failCallback)});
}

void NetworkManager::Update() {
    if (!req_queue.empty() && !last_sendTime) {
        last_ReqInfo = req_queue.front();
        last_sendTime = std::chrono::steady_clock::now();
        StartSequence(SendMessageToServer(m_ServerURL + "/" + last_ReqInfo.reqType), "SendMessageToServer");
    }
    if (!res_queue.empty()) {
        ResponseInfo response = std::move(res_queue.front());
        res_queue.pop_front();
        SetLoading(false);
        if (response.req_info.ok_callback) response.req_info.ok_callback(response.rcv_message);
        if (!req_queue.empty()) req_queue.pop_front();
        last_sendTime.reset();
    }
}

engine::Sequence NetworkManager::SendMessageToServer(std::string url) {
    SetLoading(true);
    co_await engine::NextFrame();
    const char* method = last_ReqInfo.methodType == RequestMethodType::POST ? "POST" : "GET";
    co_await engine::NextFrame();
    const std::string* body =
        last_ReqInfo.message_str && !last_ReqInfo.message_str->empty() ? &*last_ReqInfo.message_str : nullptr;
    if (auto answer = Fetch(url, http_->cookies, method, body)) {
        res_queue.push_back({std::move(*answer), last_ReqInfo});
    } else {
        ProcessException();
    }
    co_await engine::NextFrame();
}

void NetworkManager::ProcessException() {
    SetLoading(false);
    if (!req_queue.empty()) req_queue.pop_front();
    last_sendTime.reset();
    if (last_ReqInfo.fail_callback) last_ReqInfo.fail_callback();
    auto* device = engine::Services::device();
    auto* locale = LocaleManager::instance();
    if (!device) return;
    device->ShowDialog({locale ? locale->GetLocale(LocaleID::COMM_SORRY) : std::string(),
                        locale ? locale->GetLocale(LocaleID::COMM_ERROR) : std::string(),
                        {"OK"},
                        {}});
}

std::string NetworkManager::ImagePathFor(const std::string& imagePathURL) {
    const auto slash = imagePathURL.find_last_of('/');
    const std::string name = slash == std::string::npos ? imagePathURL : imagePathURL.substr(slash + 1);
    // The name comes from the server's list: it may only name a file directly inside the data folder.
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return {};
    return engine::Paths::DataDir() + "/" + name;
}

void NetworkManager::DownLoadImage(std::string imagePathURL,
                                   std::function<void(const std::string&)> callback) {
    StartSequence(DownloadImg(std::move(imagePathURL), std::move(callback)));
}

engine::Sequence NetworkManager::DownloadImg(std::string imagePathURL,
                                             std::function<void(const std::string&)> callback) {
    EnsureCurl();
    auto bytes = Fetch(imagePathURL, nullptr, "GET", nullptr);
    const std::string path = ImagePathFor(imagePathURL);
    co_await engine::NextFrame();
    // A failed fetch never replaces a banner kept from an earlier one.
    if (!bytes || path.empty()) co_return;
    const std::string temporary = path + ".download";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            co_return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) co_return;
    if (callback) callback(imagePathURL);
    co_await engine::NextFrame();
}

}  // namespace pimoly
