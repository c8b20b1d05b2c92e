#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Instance.h"
#include "platform/Sequence.h"

namespace pimoly {

// The content server client: text documents by a path relative to the server's base address, one request
// in flight at a time, answers handed back on the frame loop; banner images by absolute address into the
// data folder. Nothing waits on the network inside a frame. A failed text request ends in one dialog and
// the requester's fail callback.
class NetworkManager : public engine::Component {
  public:
    enum class RequestMethodType : int { GET = 0, POST = 1 };
    struct RequestInfo {
        RequestMethodType methodType = RequestMethodType::GET;
        std::string reqType;
        std::optional<std::string> message_str;
        std::function<void(const std::string&)> ok_callback;
        std::function<void()> fail_callback;
        // What a usable answer looks like, when the requester knows: an answer it refuses takes the
        // failure path (the dialog and fail_callback) as a lost connection does.
        std::function<bool(const std::string&)> accept;
    };
    struct ResponseInfo {
        std::string rcv_message;
        RequestInfo req_info;
    };

    NetworkManager();
    ~NetworkManager() override;

    static NetworkManager* instance() { return engine::RegisteredOrNamed(s_instance, "ManagerModules"); }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    const std::string& server_url() const { return m_ServerURL; }
    void server_url(std::string url) { m_ServerURL = std::move(url); }

    void SendToPacket(RequestMethodType methodType, std::string reqType,
                      std::optional<std::string> messge_str,
                      std::function<void(const std::string&)> completeCallback,
                      std::function<void()> failCallback,
                      std::function<bool(const std::string&)> acceptAnswer = nullptr);
    void DownLoadImage(std::string imagePathURL, std::function<void(const std::string&)> callback);

    // Where DownLoadImage keeps an address's image: the banner folder of the data folder and the last piece
    // of the address's path (never its query or fragment). Empty unless that piece is a plain picture name
    // (letters, digits, "_", "-" and "." ending in .png, .jpg or .jpeg): the names come from the server.
    static std::string ImagePathFor(const std::string& imagePathURL);
    // The folder the pictures go to, away from every file the game keeps for itself.
    static std::string ImageFolder();
    // A banner is 187 × 173; a picture claiming far more would take that much memory to decode, so it is
    // neither kept nor shown.
    static constexpr int kMaxImageSide = 1024;
    // Answers longer than these are cut off as they arrive and fail. A real list is a few kilobytes (a
    // thousand games would not reach the cap) and a real banner some tens; 4 MiB holds even an
    // uncompressed picture of the largest side allowed.
    static constexpr size_t kMaxTextBytes = 1u << 20;
    static constexpr size_t kMaxImageBytes = 4u << 20;

    bool requestInFlight() const { return last_sendTime.has_value(); }
    size_t pendingRequests() const { return req_queue.size(); }

  private:
    engine::Sequence SendMessageToServer(std::string url);
    engine::Sequence DownloadImg(std::string imagePathURL, std::function<void(const std::string&)> callback);
    void ProcessException();

    std::string m_ServerURL;
    std::deque<RequestInfo> req_queue;
    std::deque<ResponseInfo> res_queue;
    // Requests in flight, cancelled when the manager goes.
    std::vector<uint64_t> requests_;
    RequestInfo last_ReqInfo;
    std::optional<std::chrono::steady_clock::time_point> last_sendTime;
    static inline engine::Ref<NetworkManager> s_instance;
};

}  // namespace pimoly
