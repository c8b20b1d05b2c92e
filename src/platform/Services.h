#pragma once

#include <string>
#include <utility>

namespace engine {

class AudioSystem;
class Device;
class Automation;
class RenderSystem;
class GameServicesClient;
class RewardedVideoNetwork;
class HttpClient;

// Where the game's backend answers: the content server's files under "/cdn/html5-common" and the game
// services under "/v1", both at one HTTPS address.
struct BackendSettings {
    std::string url;       // "https://host:port", no trailing slash
    std::string caBundle;  // the authority to trust for it; empty for the system's
    std::string ContentUrl() const { return url + "/cdn/html5-common"; }
};

// The platform services of the running application, for game code that reaches them the way a phone
// engine's static APIs are reached. The application (or a test) installs them.
class Services {
  public:
    static AudioSystem* audio() { return audio_; }
    static Device* device() { return device_; }
    static Automation* automation() { return automation_; }
    static RenderSystem* render() { return render_; }
    // Absent where the build has no such service; the game then takes its unavailable paths.
    static GameServicesClient* gameServices() { return gameServices_; }
    static RewardedVideoNetwork* rewardedVideo() { return rewardedVideo_; }
    // The HTTPS client every request of the game goes through, polled once a frame.
    static HttpClient* http() { return http_; }
    static const BackendSettings& backend() { return backend_; }

    static void Install(AudioSystem* audio, Device* device, Automation* automation, RenderSystem* render) {
        audio_ = audio;
        device_ = device;
        automation_ = automation;
        render_ = render;
    }
    static void InstallGameServices(GameServicesClient* client) { gameServices_ = client; }
    static void InstallRewardedVideo(RewardedVideoNetwork* network) { rewardedVideo_ = network; }
    static void InstallNetwork(HttpClient* http, BackendSettings backend) {
        http_ = http;
        backend_ = std::move(backend);
    }

  private:
    static inline AudioSystem* audio_ = nullptr;
    static inline Device* device_ = nullptr;
    static inline Automation* automation_ = nullptr;
    static inline RenderSystem* render_ = nullptr;
    static inline GameServicesClient* gameServices_ = nullptr;
    static inline RewardedVideoNetwork* rewardedVideo_ = nullptr;
    static inline HttpClient* http_ = nullptr;
    static inline BackendSettings backend_;
};

}  // namespace engine
