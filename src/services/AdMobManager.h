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

    // The banner, the interstitial and the second network's rewarded video, over the same house network.
    // No screen uses them: an interstitial plays a creative that pays nothing, and the second network's
    // video reports finished, skipped or failed through its own callbacks.
    void RequestBanner();
    void RequestInterstitial();
    void ShowInterstitial();
    void ShowRewardBasedVideoForSecondNetwork(Callback callbackFunc, Callback callbackFailFunc);
    bool IsShowing() const { return showing_ == Showing::SecondNetwork; }

    // The network's events (public so a network can be driven directly).
    void OnRewardBasedVideoEvent(engine::RewardedVideoNetwork::Event event);

    bool isInitialized = false;
    bool enableTestMode = true;
    std::string placementID = "rewardedVideo";
    std::string SecondNetworkGameId;
    bool bannerRequested = false;
    // Loads asked of the network, for the automation interface and the tests.
    int requests = 0;

  private:
    engine::RewardedVideoNetwork* network() const;
    void ShowAdsError(Callback callbackFailFunc);

    // What the house network is playing, so its events reach the right caller.
    enum class Showing { None, RewardedVideo, Interstitial, SecondNetwork };
    Showing showing_ = Showing::None;
    Callback m_callbackFinishedAd;
    Callback m_callbackFailAd;
    static inline engine::Ref<AdMobManager> s_instance;
};

}  // namespace pimoly
