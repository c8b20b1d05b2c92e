#pragma once

#include "platform/Instance.h"

namespace pimoly {

// Advertising: rewarded videos pay for continues, bonus coins and daily bonus runs. On a desktop the
// video is a house ad of our own.
class AdMobManager : public engine::Component {
  public:
    static AdMobManager* instance() { return engine::RegisteredOrNamed(s_instance, "AdMobManager"); }
    void Awake() override;

    void Initialize() { isInitialized = true; }
    // Asks for a rewarded video to be ready; the house ad is always at hand once initialised.
    void RequestRewardBasedVideo();

    bool isInitialized = false;
    bool isVideoLoaded = false;
    int requests = 0;

  private:
    static inline engine::Ref<AdMobManager> s_instance;
};

}  // namespace pimoly
