#pragma once

namespace engine {

class AudioSystem;
class Device;
class Automation;
class RenderSystem;

// The platform services of the running application, for game code that reaches them the way a phone
// engine's static APIs are reached. The application (or a test) installs them.
class Services {
  public:
    static AudioSystem* audio() { return audio_; }
    static Device* device() { return device_; }
    static Automation* automation() { return automation_; }
    static RenderSystem* render() { return render_; }

    static void Install(AudioSystem* audio, Device* device, Automation* automation, RenderSystem* render) {
        audio_ = audio;
        device_ = device;
        automation_ = automation;
        render_ = render;
    }

  private:
    static inline AudioSystem* audio_ = nullptr;
    static inline Device* device_ = nullptr;
    static inline Automation* automation_ = nullptr;
    static inline RenderSystem* render_ = nullptr;
};

}  // namespace engine
