#include "services/AdMobManager.h"

namespace pimoly {

void AdMobManager::Awake() {
    if (s_instance && s_instance.get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    s_instance = this;
    world().DontDestroyOnLoad(&gameObject());
}

void AdMobManager::RequestRewardBasedVideo() {
    ++requests;
    if (isInitialized) isVideoLoaded = true;
}

}  // namespace pimoly
