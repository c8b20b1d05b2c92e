/*
 * Keeps a rewarded video loaded and pays whoever asked for it through stored callbacks. Initialize
 * routes the network's events to OnRewardBasedVideoEvent. A show sets showing_ before it calls
 * Show, and the event handler reads it to decide whether a reward is paid and whether
 * GameController hears of the close. When no video is ready, the rewarded shows go to
 * ShowAdsError, which runs the caller's failure callback.
 */
#include "services/AdMobManager.h"

#include <utility>

#include "game/GameController.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "resources/LocaleManager.h"

#ifndef PIMOLY_AD_APP_ID
#error "the advertising identifiers must come from the build settings"
#endif

namespace pimoly {

AdMobManager* AdMobManager::instance() {
    if (auto* found = engine::RegisteredOrNamed(s_instance, "AdMobManager")) return found;
    // Callers may reach the manager before any scene made it: create it the way a scene would.
    auto* world = engine::World::Current();
    // Null when no world is current, so callers have to test the result.
    if (!world) return nullptr;
    return world->CreateGameObject("AdMobManager")->AddComponent<AdMobManager>();
}

void AdMobManager::Awake() {
    // The first manager outlives scene changes, so a scene that brings its own creates a
    // duplicate, which removes its whole game object here.
    if (s_instance && s_instance.get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    s_instance = this;
    world().DontDestroyOnLoad(&gameObject());
}

void AdMobManager::OnDestroy() {
    // A duplicate destroyed by Awake also passes through here and must not take away the
    // survivor's event handler.
    if (s_instance.get() != this) return;
    if (auto* videos = network()) videos->SetEventHandler({});
}

engine::RewardedVideoNetwork* AdMobManager::network() const {
    return engine::Services::rewardedVideo();
}

std::string AdMobManager::GetAdUnitId(AdType type) {
    switch (type) {
        case AdType::Banner:
            return PIMOLY_AD_UNIT_BANNER;
        case AdType::Interstitial:
            return PIMOLY_AD_UNIT_INTERSTITIAL;
        case AdType::RewardBasedVideo:
            return PIMOLY_AD_UNIT_REWARDED;
    }
    // Reached only by a value outside the enum, since each named type returns above.
    return "unused";
}

void AdMobManager::Initialize() {
    // Set even when there is no network, so it says that this call was made and not that videos
    // are available.
    isInitialized = true;
    SecondNetworkGameId = PIMOLY_SECOND_NETWORK_GAME_ID;
    auto* videos = network();
    if (!videos) return;
    videos->Initialize(PIMOLY_AD_APP_ID);
    engine::Ref<AdMobManager> self(this);
    videos->SetEventHandler([self](engine::RewardedVideoNetwork::Event event) {
        if (auto* ads = self.get()) ads->OnRewardBasedVideoEvent(event);
    });
}

void AdMobManager::RequestRewardBasedVideo() {
    auto* videos = network();
    if (!videos || videos->IsLoaded()) return;
    // Counts only requests that are passed on to the network, not calls that returned above.
    ++requests;
    videos->Load(GetAdUnitId(AdType::RewardBasedVideo));
}

void AdMobManager::ShowRewardBasedVideo(Callback callbackFunc, Callback callbackFailFunc) {
    auto* videos = network();
    if (videos && videos->IsLoaded()) {
        // The callbacks and showing_ are set before Show, so an event raised during that call
        // already finds them.
        m_callbackFinishedAd = std::move(callbackFunc);
        m_callbackFailAd = std::move(callbackFailFunc);
        showing_ = Showing::RewardedVideo;
        videos->Show();
        return;
    }
    RequestRewardBasedVideo();
    // A reward arriving later belongs to an earlier show and must not pay this one.
    m_callbackFinishedAd = nullptr;
    ShowAdsError(std::move(callbackFailFunc));
}

void AdMobManager::ShowAdsError(Callback callbackFailFunc) {
    m_callbackFailAd = std::move(callbackFailFunc);
    auto* device = engine::Services::device();
    auto* locale = LocaleManager::instance();
    if (!device) {
        // Nobody can confirm a dialog that cannot show; the caller still hears of the failure.
        if (auto fail = std::exchange(m_callbackFailAd, nullptr)) fail();
        return;
    }
    engine::Ref<AdMobManager> self(this);
    device->ShowDialog({"",
                        locale ? locale->GetLocale(LocaleID::COMM_ERROR_ADS) : std::string(),
                        {locale ? locale->GetLocale(ScreenTextID::COMM_OK) : std::string()},
                        [self](int) {
                            auto* ads = self.get();
                            if (!ads) return;
                            if (auto fail = std::exchange(ads->m_callbackFailAd, nullptr)) fail();
                        }});
}

void AdMobManager::OnRewardBasedVideoEvent(engine::RewardedVideoNetwork::Event event) {
    using Event = engine::RewardedVideoNetwork::Event;
    // Copied first because Closed resets showing_ and still needs the old value for its test.
    const Showing showing = showing_;
    switch (event) {
        case Event::Rewarded:
            // An interstitial pays nothing; a video pays at most once a show.
            if (showing == Showing::Interstitial) break;
            // Taking the callback out makes a second Rewarded event find nothing to pay. Closed
            // leaves it in place, so a reward that arrives just after the close is still paid.
            if (auto finished = std::exchange(m_callbackFinishedAd, nullptr)) finished();
            break;
        case Event::Closed:
            showing_ = Showing::None;
            // Interstitials and the second network's videos leave closeAdPopup alone; a close with
            // no show on record sets it too.
            if (showing == Showing::RewardedVideo || showing == Showing::None) {
                if (auto* gc = GameController::instance()) gc->closeAdPopup = true;
            }
            // The shown video is used up, so the next one is requested whichever kind of show has
            // ended.
            RequestRewardBasedVideo();
            break;
        default:
            break;
    }
}

void AdMobManager::RequestBanner() {
    // The house banner shares the creatives of the rewarded video; nothing draws it.
    bannerRequested = true;
    RequestRewardBasedVideo();
}

void AdMobManager::RequestInterstitial() {
    RequestRewardBasedVideo();
}

void AdMobManager::ShowInterstitial() {
    auto* videos = network();
    if (!videos || !videos->IsLoaded()) return;
    // Plays the same loaded video as a rewarded show; this mark is what keeps its Rewarded event
    // from paying.
    showing_ = Showing::Interstitial;
    videos->Show();
}

void AdMobManager::ShowRewardBasedVideoForSecondNetwork(Callback callbackFunc, Callback callbackFailFunc) {
    auto* videos = network();
    // This path also needs a placementID, and on failure it shows the error without requesting a
    // new video.
    if (!videos || !videos->IsLoaded() || placementID.empty()) {
        m_callbackFinishedAd = nullptr;
        ShowAdsError(std::move(callbackFailFunc));
        return;
    }
    m_callbackFinishedAd = std::move(callbackFunc);
    m_callbackFailAd = std::move(callbackFailFunc);
    // IsShowing stays true from here until the Closed event, unless another show changes the mark.
    showing_ = Showing::SecondNetwork;
    videos->Show();
}

}  // namespace pimoly
