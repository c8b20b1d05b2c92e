#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/services/RewardedVideoNetwork.h"

namespace engine {

class AudioSystem;
class Device;
class HttpClient;
class Input;
class SpriteAtlas;
struct HttpResponse;

// The desktop's rewarded videos: house ads for the maker's other games, served by the content server. A
// load reads the ad manifest ("ads.json") and the images of the next creative into the data folder; a show
// plays that creative over every screen (the game's sound paused meanwhile) with a progress bar and the
// seconds left, reports Rewarded once it has played to the end, and Closed when the player closes it. The
// close button comes up after a short part that cannot be skipped; closing before the end (that button or
// the back key) pays nothing.
class HouseAdsNetwork : public RewardedVideoNetwork {
  public:
    struct Settings {
        std::string manifestUrl;  // "https://host:port/cdn/html5-common/ads.json"
        std::string cacheFolder;  // where the creatives' images are kept
        std::string language;     // EN, KO, JA, CHT or CHS
    };
    struct Creative {
        std::string id;
        std::string game;
        std::string tagline;
        int seconds = 0;
        std::string landingUrl;
        std::map<std::string, std::string> images;  // "background", "hero" → address
    };
    // What the overlay shows now, for the automation interface.
    struct Playing {
        std::string creative;
        int secondsLeft = 0;
        bool closable = false;
        bool rewarded = false;
    };

    static constexpr float kUnskippableSeconds = 3.0f;
    static constexpr int kMinSeconds = 5;
    static constexpr int kMaxSeconds = 15;

    HouseAdsNetwork(HttpClient& http, Device& device, AudioSystem* audio, Settings settings);
    ~HouseAdsNetwork() override;

    void Initialize(const std::string& applicationId) override;
    void SetEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
    bool IsLoaded() const override { return state_ == State::Loaded; }
    void Load(const std::string& adUnitId) override;
    void Show() override;

    // The manifest as the server sent it; nullopt when it is not one (too big, not JSON, a creative without
    // its fields, a length outside 5–15 s, an image address that is not https).
    static std::optional<std::vector<Creative>> ParseManifest(const std::string& text,
                                                              const std::string& language);

    std::optional<Playing> NowPlaying() const;
    // The back key closes a playing ad before the game sees it.
    void HandleBackKey(Input& input);

    // Called by the overlay.
    void OnPlayedToTheEnd();
    void OnClosed();
    void OnLanding();

  private:
    enum class State { Idle, Loading, Loaded, Showing };
    void Fail();
    void FetchImages();
    void Send(Event event);

    HttpClient& http_;
    Device& device_;
    AudioSystem* audio_;
    Settings settings_;
    EventHandler handler_;
    State state_ = State::Idle;
    int loads_ = 0;
    Creative creative_;
    size_t imagesLeft_ = 0;
    bool imagesFailed_ = false;
    bool earned_ = false;
    std::shared_ptr<SpriteAtlas> art_;
    std::shared_ptr<SpriteAtlas> ui_;
    Ref<GameObject> overlay_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
