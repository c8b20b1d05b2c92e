#pragma once

#include <chrono>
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
                      std::function<void()> failCallback);
    void DownLoadImage(std::string imagePathURL, std::function<void(const std::string&)> callback);

    // Where DownLoadImage keeps an address's image: the data folder and the address's last piece; empty for
    // an address whose last piece cannot name a file there.
    static std::string ImagePathFor(const std::string& imagePathURL);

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
