#pragma once

#include <functional>
#include <string>

#include "platform/Instance.h"
#include "platform/services/RewardedVideoNetwork.h"

namespace pimoly {

// Advertising: rewarded videos pay for continues, bonus coins and daily bonus runs. One video is kept
// loaded ahead of need; the network's events only set flags or run the stored callbacks, and the screens
// react in their own frames. Where the build has no video network, no video is ever ready, so every show
// ends in the error dialog and the caller's failure callback.
class AdMobManager : public engine::Component {
  public:
    enum class AdType : int { Banner = 0, Interstitial = 1, RewardBasedVideo = 2 };
    using Callback = std::function<void()>;

    static AdMobManager* instance();
    void Awake() override;
    void OnDestroy() override;

    void Initialize();
    // Loads a rewarded video unless one is loaded.
    void RequestRewardBasedVideo();
    // Shows the loaded video; with none ready, asks for one and shows the error dialog, whose "OK" runs
    // callbackFailFunc.
    void ShowRewardBasedVideo(Callback callbackFunc, Callback callbackFailFunc);
    static std::string GetAdUnitId(AdType type);

    // The network's events (public so a network can be driven directly).
    void OnRewardBasedVideoEvent(engine::RewardedVideoNetwork::Event event);

    bool isInitialized = false;
    // Loads asked of the network, for the automation interface and the tests.
    int requests = 0;

  private:
    engine::RewardedVideoNetwork* network() const;
    void ShowAdsError(Callback callbackFailFunc);

    Callback m_callbackFinishedAd;
    Callback m_callbackFailAd;
    static inline engine::Ref<AdMobManager> s_instance;
};

}  // namespace pimoly
