/*
 * Runs text requests one after another and image downloads beside them, both as sequences that
 * wait across frames. SendToPacket queues a request, Update starts the front one, and
 * SendMessageToServer either puts a usable answer in res_queue for Update to deliver or calls
 * ProcessException. The front entry and last_sendTime stay in place until one of those two endings
 * clears them, which lets the next request start. Image downloads bypass the queue and report only
 * success.
 */
#include "services/NetworkManager.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/Device.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/net/HttpClient.h"
#include "platform/render/ImageSource.h"
#include "resources/LocaleManager.h"
#include "ui/UIController.h"

namespace pimoly {

namespace {

constexpr long kTimeoutMilliseconds = 10000;
// Counts the extension too: a name of 128 characters passes, one of 129 is refused.
constexpr size_t kMaxImageNameLength = 128;

void SetLoading(bool shown) {
    if (auto* ui = UIController::instance()) ui->SetActiveLoading(shown);
}

using Answer = std::shared_ptr<std::optional<engine::HttpResponse>>;

// Starts a request whose answer lands in the returned slot; the slot outlives a manager that goes first.
Answer Send(engine::HttpRequest request, uint64_t& id) {
    // An empty optional means the answer is still awaited; the waiting sequences poll for a value.
    auto answer = std::make_shared<std::optional<engine::HttpResponse>>();
    auto* http = engine::Services::http();
    // Without a client the slot is filled at once with an error, so the waiter wakes and takes its
    // failure path instead of waiting forever. The caller's id is left as it was.
    if (!http) {
        engine::HttpResponse none;
        none.error = "no network";
        *answer = none;
        return answer;
    }
    id = http->Send(std::move(request), [answer](const engine::HttpResponse& r) { *answer = r; });
    return answer;
}

}  // namespace

NetworkManager::NetworkManager() : m_ServerURL(engine::Services::backend().ContentUrl()) {}

NetworkManager::~NetworkManager() = default;

// Cancels text and image requests alike, since both keep their ids in requests_ while they wait.
void NetworkManager::OnDestroy() {
    if (auto* http = engine::Services::http()) {
        for (const uint64_t id : requests_) http->Cancel(id);
    }
    requests_.clear();
}

// Only the registered instance is carried across scene changes; a later one does not replace it
// while it lives.
void NetworkManager::Awake() {
    if (!s_instance) s_instance = this;
    if (s_instance.get() == this) world().DontDestroyOnLoad(&gameObject());
}

// Nothing is sent here. The callbacks run later, from Update or ProcessException.
void NetworkManager::SendToPacket(RequestMethodType methodType, std::string reqType,
                                  std::optional<std::string> messge_str,
                                  std::function<void(const std::string&)> completeCallback,
                                  std::function<void()> failCallback,
                                  std::function<bool(const std::string&)> acceptAnswer) {
    req_queue.push_back({methodType, std::move(reqType), std::move(messge_str), std::move(completeCallback),
                         std::move(failCallback), std::move(acceptAnswer)});
}

void NetworkManager::Update() {
    // last_sendTime doubles as the busy flag: while it is set, last_ReqInfo belongs to the running
    // sequence and must not be overwritten.
    if (!req_queue.empty() && !last_sendTime) {
        // Copied, not moved: the entry stays at the front of the queue until its request has
        // ended.
        last_ReqInfo = req_queue.front();
        last_sendTime = std::chrono::steady_clock::now();
        StartSequence(SendMessageToServer(m_ServerURL + "/" + last_ReqInfo.reqType), "SendMessageToServer");
    }
    if (!res_queue.empty()) {
        ResponseInfo response = std::move(res_queue.front());
        res_queue.pop_front();
        SetLoading(false);
        // Runs while the answered entry is still at the front. A request sent from inside the
        // callback is added behind it, so the pop below removes the right one, and the new request
        // starts on a later Update.
        if (response.req_info.ok_callback) response.req_info.ok_callback(response.rcv_message);
        if (!req_queue.empty()) req_queue.pop_front();
        last_sendTime.reset();
    }
}

engine::Sequence NetworkManager::SendMessageToServer(std::string url) {
    SetLoading(true);
    co_await engine::NextFrame();
    engine::HttpRequest request;
    request.method = last_ReqInfo.methodType == RequestMethodType::POST ? "POST" : "GET";
    request.url = std::move(url);
    request.timeoutMilliseconds = kTimeoutMilliseconds;
    request.maxResponseBytes = kMaxTextBytes;
    request.useCookies = true;
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    co_await engine::NextFrame();
    if (request.method == "POST" && last_ReqInfo.message_str) request.body = *last_ReqInfo.message_str;
    // Only a POST carries its body; any other request declares none, so the server never waits for one.
    if (request.method != "POST") request.headers.push_back("Content-Length: 0");
    // The answer arrives on a later frame; the game goes on meanwhile, under the loading indicator.
    uint64_t id = 0;
    const Answer answer = Send(std::move(request), id);
    requests_.push_back(id);
    // A named awaiter: GCC 12 destroys the temporaries of a co_await operand twice, which let go of the
    // answer's slot early (the lambda's copy of it) and read freed memory once the answer came.
    engine::WaitUntil arrived([answer] { return answer->has_value(); });
    co_await arrived;
    std::erase(requests_, id);
    // The accept check sees only the body of a successful response; without one, any successful
    // response is usable.
    const bool usable = (*answer)->ok() && (!last_ReqInfo.accept || last_ReqInfo.accept((*answer)->body));
    if (usable) {
        res_queue.push_back({std::move((*answer)->body), last_ReqInfo});
    } else {
        ProcessException();
    }
    co_await engine::NextFrame();
}

// The queue and the busy flag are cleared before fail_callback runs, so a retry queued from the
// callback is not the entry popped here. The dialog follows the callback and is skipped when there
// is no device.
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
                        {locale ? locale->GetLocale(ScreenTextID::COMM_OK) : std::string()},
                        {}});
}

std::string NetworkManager::ImageFolder() {
    return engine::Paths::DataDir() + "/banners";
}

// An address whose path is "/a/b.png?v=2" gives "b.png" in the banner folder; the query is cut off
// before the name is taken. Addresses ending in the same name share one file.
std::string NetworkManager::ImagePathFor(const std::string& imagePathURL) {
    // Only an absolute address has a path to take the name from; the host never names the file.
    const auto scheme = imagePathURL.find("://");
    if (scheme == std::string::npos) return {};
    // The search starts past the "://". If "?" or "#" comes before any slash, there is no path,
    // and a slash inside the query must not be mistaken for one.
    const auto pathStart = imagePathURL.find_first_of("/?#", scheme + 3);
    if (pathStart == std::string::npos || imagePathURL[pathStart] != '/') return {};
    const auto pathEnd = imagePathURL.find_first_of("?#", pathStart);
    const std::string path = imagePathURL.substr(pathStart, pathEnd - pathStart);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // Refusing a leading dot rules out "..", hidden files and a bare ".png".
    if (name.empty() || name.size() > kMaxImageNameLength || name.front() == '.') return {};
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.';
        if (!plain) return {};
    }
    // Lowercased only for the comparison, so "A.PNG" is accepted and keeps its own spelling on
    // disk.
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool picture = lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg");
    if (!picture) return {};
    return ImageFolder() + "/" + name;
}

void NetworkManager::DownLoadImage(std::string imagePathURL,
                                   std::function<void(const std::string&)> callback) {
    // Starts at once, without regard to last_sendTime, so several downloads can run beside each
    // other and beside a text request.
    StartSequence(DownloadImg(std::move(imagePathURL), std::move(callback)));
}

// Parameters are taken by value because the sequence outlives the call that starts it. Every early
// exit is silent: no dialog, and the callback is not called.
engine::Sequence NetworkManager::DownloadImg(std::string imagePathURL,
                                             std::function<void(const std::string&)> callback) {
    // A name that could not be kept is not worth fetching.
    const std::string path = ImagePathFor(imagePathURL);
    if (path.empty()) co_return;
    engine::HttpRequest request;
    request.url = imagePathURL;
    request.timeoutMilliseconds = kTimeoutMilliseconds;
    request.maxResponseBytes = kMaxImageBytes;
    uint64_t id = 0;
    const Answer answer = Send(std::move(request), id);
    requests_.push_back(id);
    engine::WaitUntil arrived([answer] { return answer->has_value(); });
    co_await arrived;
    std::erase(requests_, id);
    co_await engine::NextFrame();
    // A failed fetch, or an answer that is no picture, never replaces a banner kept from an earlier one.
    if (!(*answer)->ok()) co_return;
    const std::string& bytes = (*answer)->body;
    // The decoded picture is discarded; decoding only proves that the bytes are an image within
    // the side limit. The file receives the bytes as they came.
    if (!engine::ImageSource::FromBitmapBytes(std::vector<unsigned char>(bytes.begin(), bytes.end()),
                                              kMaxImageSide))
        co_return;
    // The error code keeps a failure from throwing; an existing folder is no error, and a missing
    // one shows up when the file is written.
    std::error_code folderError;
    std::filesystem::create_directories(ImageFolder(), folderError);
    if (!engine::ReplaceFile(path, bytes)) co_return;
    // Receives the address, not the path, and only once the file is in place, so the callback can
    // read it straight away.
    if (callback) callback(imagePathURL);
    co_await engine::NextFrame();
}

}  // namespace pimoly
