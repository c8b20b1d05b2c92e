#pragma once

namespace engine {

class AudioSystem;
class Device;
class Automation;
class RenderSystem;
class GameServicesClient;
class RewardedVideoNetwork;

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

    static void Install(AudioSystem* audio, Device* device, Automation* automation, RenderSystem* render) {
        audio_ = audio;
        device_ = device;
        automation_ = automation;
        render_ = render;
    }
    static void InstallGameServices(GameServicesClient* client) { gameServices_ = client; }
    static void InstallRewardedVideo(RewardedVideoNetwork* network) { rewardedVideo_ = network; }

  private:
    static inline AudioSystem* audio_ = nullptr;
    static inline Device* device_ = nullptr;
    static inline Automation* automation_ = nullptr;
    static inline RenderSystem* render_ = nullptr;
    static inline GameServicesClient* gameServices_ = nullptr;
    static inline RewardedVideoNetwork* rewardedVideo_ = nullptr;
};

}  // namespace engine
