/*
 * Fetches one advertisement at a time from a JSON manifest, keeps its pictures on disk and plays
 * it as a full-screen overlay that can earn a reward. Load, Show and OnClosed move a state from
 * Idle through Loading and Loaded to Showing and back, and a call in the wrong state does nothing.
 * While the overlay is up, HouseAdPlayer counts the time and reports the end, but the reward goes
 * out only on closing. HTTP callbacks, the button listeners and the player hold a weak pointer to
 * alive_ and test it before using the network, because they may outlive it.
 */
#include "platform/services/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "platform/Device.h"
#include "platform/FileWrite.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/audio/AudioSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"

namespace engine {

namespace {

using Json = nlohmann::json;

constexpr const char* kRootName = "HouseAdUI";
// Above every screen of the game and the game services' own screens.
constexpr int kSortingOrder = 95;
// 256 KB. It caps the download in Load and is tested again in ParseManifest, which is public and
// static and so can be given text from elsewhere.
constexpr size_t kMaxManifestBytes = 256u << 10;
constexpr size_t kMaxImageBytes = 2u << 20;
// Each name serves as the manifest key, the file name in the cache folder and the sprite name
// looked up in the loaded atlas. ParseManifest requires all of them, so a name added here becomes
// mandatory for every creative.
const char* const kImageNames[] = {"background", "hero"};

bool IsHttps(const std::string& url) {
    return url.rfind("https://", 0) == 0 && url.size() > 8 && url.size() < 2048;
}

// The id becomes a folder name that FetchImages deletes and recreates. With no dot or slash
// allowed, and not empty, it can only name a direct child of the cache folder, not the cache
// folder itself or something outside it.
bool IsCreativeId(const std::string& id) {
    if (id.empty() || id.size() > 32) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// ".svg" or ".png" from the address's path, else empty.
std::string ImageExtension(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    for (const char* ext : {".svg", ".png"}) {
        const std::string e(ext);
        if (path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) return e;
    }
    return {};
}

// A missing key and a value that is not a string both come back empty, so callers test only for
// emptiness.
std::string Field(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

using uibuild::Element;
using uibuild::ImageAt;
using uibuild::Label;

// Plays the creative on its overlay in real time: the bar, the seconds left, the close button once the
// unskippable part is over, and the hero bobbing over its scene.
class HouseAdPlayer : public Component {
  public:
    std::weak_ptr<bool> alive;
    HouseAdsNetwork* network = nullptr;
    float duration = 5.0f;
    float elapsed = 0.0f;
    bool rewarded = false;
    Ref<Image> progress;
    Ref<Text> seconds;
    Ref<GameObject> closeButton;
    Ref<RectTransform> hero;
    Vector2 heroRest;

    // Rounded up, so 3.2 seconds into a 5 second creative 1.8 remain and the label reads 2. It
    // reaches 0 only when the creative has played out.
    int SecondsLeft() const { return static_cast<int>(std::ceil(std::max(0.0f, duration - elapsed))); }
    bool Closable() const { return rewarded || elapsed >= HouseAdsNetwork::kUnskippableSeconds; }

    void Update() override {
        elapsed += world().time().unscaledDeltaTime();
        if (auto* bar = progress.get()) bar->fillAmount = std::min(1.0f, elapsed / duration);
        if (auto* label = seconds.get()) {
            std::string text = std::to_string(SecondsLeft());
            // The text is replaced only when the whole second changes, not on every frame.
            if (label->text() != text) label->SetText(std::move(text));
        }
        if (auto* close = closeButton.get(); close && close->activeSelf() != Closable())
            close->SetActive(Closable());
        // Computed from the rest position and not added to the current one, so the motion cannot
        // drift. It swings 14 units either way, about once every 2.1 seconds.
        if (auto* rt = hero.get())
            rt->anchoredPosition = {heroRest.x, heroRest.y + 14.0f * std::sin(elapsed * 3.0f)};
        if (!rewarded && elapsed >= duration) {
            // Set before the call, so the end is reported once although Update keeps running until
            // the overlay is closed.
            rewarded = true;
            if (!alive.expired() && network) network->OnPlayedToTheEnd();
        }
    }
};

}  // namespace

// The HTTP client and the device are held by reference and must outlive this object. The audio
// system may be null, in which case nothing is paused or resumed.
HouseAdsNetwork::HouseAdsNetwork(HttpClient& http, Device& device, AudioSystem* audio, Settings settings)
    : http_(http), device_(device), audio_(audio), settings_(std::move(settings)) {}

HouseAdsNetwork::~HouseAdsNetwork() {
    *alive_ = false;
}

void HouseAdsNetwork::Initialize(const std::string& /*applicationId*/) {
    // House ads need no account with a network: the content server is theirs.
}

void HouseAdsNetwork::Send(Event event) {
    if (handler_) handler_(event);
}

// One bad creative rejects the whole manifest, and so does an empty list; a result therefore holds
// at least one creative, which Load relies on when it divides by the size.
std::optional<std::vector<HouseAdsNetwork::Creative>> HouseAdsNetwork::ParseManifest(
    const std::string& text, const std::string& language) {
    if (text.size() > kMaxManifestBytes) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test below.
    const Json manifest = Json::parse(text, nullptr, false);
    if (!manifest.is_object() || !manifest.contains("creatives") || !manifest["creatives"].is_array())
        return std::nullopt;
    std::vector<Creative> creatives;
    for (const auto& c : manifest["creatives"]) {
        if (!c.is_object()) return std::nullopt;
        Creative creative;
        creative.id = Field(c, "id");
        creative.game = Field(c, "game");
        creative.landingUrl = Field(c, "landingUrl");
        const auto seconds = c.find("seconds");
        if (!IsCreativeId(creative.id) || creative.game.empty() || creative.game.size() > 60 ||
            !IsHttps(creative.landingUrl) || seconds == c.end() || !seconds->is_number_integer())
            return std::nullopt;
        const auto length = seconds->get<int64_t>();
        // Tested at 64 bits before narrowing: 4294967306 would turn into 10 as a 32-bit int and
        // pass.
        if (length < kMinSeconds || length > kMaxSeconds) return std::nullopt;
        creative.seconds = static_cast<int>(length);
        // A tagline in the player's language when there is one, else the English one.
        if (const auto tagline = c.find("tagline"); tagline != c.end()) {
            // A plain string serves every language, while an object is looked up by language code.
            // The tagline is optional: when neither form gives a text it stays empty and the
            // creative is still accepted.
            if (tagline->is_string()) {
                creative.tagline = tagline->get<std::string>();
            } else if (tagline->is_object()) {
                creative.tagline = Field(*tagline, language.c_str());
                if (creative.tagline.empty()) creative.tagline = Field(*tagline, "EN");
            }
        }
        const auto images = c.find("images");
        if (images == c.end() || !images->is_object()) return std::nullopt;
        for (const char* name : kImageNames) {
            const std::string url = Field(*images, name);
            if (!IsHttps(url) || ImageExtension(url).empty()) return std::nullopt;
            creative.images[name] = url;
        }
        creatives.push_back(std::move(creative));
    }
    if (creatives.empty()) return std::nullopt;
    return creatives;
}

void HouseAdsNetwork::Load(const std::string& /*adUnitId*/) {
    // One load at a time, and none while a creative is ready or on screen. Such a call is dropped
    // without an event.
    if (state_ != State::Idle) return;
    state_ = State::Loading;
    HttpRequest request;
    request.url = settings_.manifestUrl;
    request.maxResponseBytes = kMaxManifestBytes;
    std::weak_ptr<bool> alive = alive_;
    http_.Send(std::move(request), [this, alive](const HttpResponse& response) {
        if (alive.expired()) return;
        auto creatives = response.ok() ? ParseManifest(response.body, settings_.language) : std::nullopt;
        if (!creatives) {
            Fail();
            return;
        }
        // Each load takes the next creative, so the games take turns.
        creative_ = (*creatives)[static_cast<size_t>(loads_++) % creatives->size()];
        FetchImages();
    });
}

void HouseAdsNetwork::FetchImages() {
    // The cache folder is the network's own; a creative's folder holds only what this load brings.
    const std::filesystem::path folder = std::filesystem::path(settings_.cacheFolder) / creative_.id;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    if (error) {
        Fail();
        return;
    }
    // Set before any request is sent, since the answers count it down.
    imagesLeft_ = creative_.images.size();
    imagesFailed_ = false;
    std::weak_ptr<bool> alive = alive_;
    for (const auto& [name, url] : creative_.images) {
        const std::filesystem::path file = folder / (name + ImageExtension(url));
        HttpRequest request;
        request.url = url;
        request.maxResponseBytes = kMaxImageBytes;
        http_.Send(std::move(request), [this, alive, file, folder](const HttpResponse& response) {
            if (alive.expired()) return;
            if (response.ok()) {
                std::ofstream out(file, std::ios::binary | std::ios::trunc);
                out.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
                // Closed before the stream is tested, so that a failure while flushing the last
                // bytes counts as a failed image too.
                out.close();
                if (out) KeepDataFolder();
                if (!out) imagesFailed_ = true;
            } else {
                imagesFailed_ = true;
            }
            // Even after a failure the last answer is awaited. That gives one event per load, and
            // no late answer can count down the images of a following load.
            if (--imagesLeft_ > 0) return;
            if (imagesFailed_) {
                Fail();
                return;
            }
            art_ = SpriteAtlas::LoadFolder(folder.string());
            // Show draws these two sprites by name, so files that arrived but did not give both
            // count as a failed load.
            if (!art_ || !art_->Get("background") || !art_->Get("hero")) {
                Fail();
                return;
            }
            state_ = State::Loaded;
            Send(Event::Loaded);
        });
    }
}

// The state is Idle before the event goes out, so a handler may call Load again from inside it.
void HouseAdsNetwork::Fail() {
    state_ = State::Idle;
    art_.reset();
    Send(Event::FailedToLoad);
}

void HouseAdsNetwork::Show() {
    World* world = World::Current();
    // Without a loaded creative or a current world nothing happens and no event is sent; a loaded
    // creative stays ready for a later call.
    if (state_ != State::Loaded || !world) return;
    if (!ui_) ui_ = Resources::LoadAtlas("atlas/atl_ads");
    const SpriteAtlas* ui = ui_.get();
    const SpriteAtlas* art = art_.get();
    state_ = State::Showing;
    earned_ = false;

    // The scene covers the screen at every shape, cut at the sides when the screen is narrower.
    auto* root = uibuild::OverlayRoot(*world, kRootName, kSortingOrder, Color::FromRgba8(20, 30, 50));
    // The canvas is always 640 units high. On a 4:3 screen it is about 853 wide, so the 1136 unit
    // scene loses about 141 at each side.
    ImageAt(*world, art, "img_background", root, AnchorPresets::MiddleCenter, {0.0f, 0.0f}, {1136.0f, 640.0f},
            "background");
    auto* hero = ImageAt(*world, art, "img_hero", root, AnchorPresets::MiddleCenter, {-200.0f, -10.0f},
                         {320.0f, 320.0f}, "hero");
    hero->preserveAspect = true;
    // A card behind the game's name keeps it legible over any scene.
    ImageAt(*world, ui, "img_card", root, AnchorPresets::MiddleCenter, {170.0f, 20.0f}, {440.0f, 300.0f},
            "ads_card");
    auto* title = Label(*world, "txt_game", root, AnchorPresets::MiddleCenter, {170.0f, 90.0f},
                        {420.0f, 90.0f}, 64.0f, Color::White());
    title->SetText(creative_.game);
    auto* tagline = Label(*world, "txt_tagline", root, AnchorPresets::MiddleCenter, {170.0f, 20.0f},
                          {420.0f, 50.0f}, 22.0f, Color::White());
    tagline->SetText(creative_.tagline);
    // The final true makes the image a raycast target, which ImageAt leaves off by default; the
    // button needs it to receive presses.
    auto* play = ImageAt(*world, ui, "btn_landing", root, AnchorPresets::MiddleCenter, {170.0f, -70.0f},
                         {240.0f, 84.0f}, "ads_btn_play", true);
    auto* playButton = play->gameObject().AddComponent<Button>();
    playButton->targetGraphic = play;
    std::weak_ptr<bool> alive = alive_;
    playButton->onClick.AddListener([this, alive] {
        if (!alive.expired()) OnLanding();
    });
    ImageAt(*world, ui, "img_badge", root, AnchorPresets::TopLeft, {52.0f, -36.0f}, {72.0f, 40.0f},
            "ads_badge");

    // The bar and the seconds left along the bottom.
    ImageAt(*world, ui, "img_progress_back", root, AnchorPresets::BottomCenter, {-30.0f, 36.0f},
            {760.0f, 28.0f}, "ads_bar_back");
    // Centred on the back plate and smaller than it, leaving a rim of 6 units at the ends and 5
    // above and below.
    auto* bar = ImageAt(*world, ui, "img_progress", root, AnchorPresets::BottomCenter, {-30.0f, 36.0f},
                        {748.0f, 18.0f}, "ads_bar_fill");
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0.0f;
    auto* secondsBack = ImageAt(*world, ui, "img_seconds", root, AnchorPresets::BottomCenter, {380.0f, 36.0f},
                                {64.0f, 64.0f}, "ads_seconds_back");
    // Stretched anchors with no extra size make the label fill its plate, so the centred number
    // sits in the middle of it.
    auto* seconds = Label(*world, "txt_seconds", &secondsBack->gameObject(), AnchorPresets::StretchAll, {},
                          {}, 30.0f, Color::White());
    seconds->alignment = TextAlign::kCenter;
    seconds->SetText(std::to_string(creative_.seconds));

    auto* close = ImageAt(*world, ui, "btn_close", root, AnchorPresets::TopRight, {-44.0f, -44.0f},
                          {72.0f, 72.0f}, "ads_btn_close", true);
    auto* closeButton = close->gameObject().AddComponent<Button>();
    closeButton->targetGraphic = close;
    closeButton->onClick.AddListener([this, alive] {
        if (!alive.expired()) OnClosed();
    });
    // Hidden from the start; HouseAdPlayer::Update brings it up after kUnskippableSeconds.
    close->gameObject().SetActive(false);

    // Placed on the root, so destroying the overlay also ends the countdown.
    auto* player = root->AddComponent<HouseAdPlayer>();
    player->alive = alive_;
    player->network = this;
    player->duration = static_cast<float>(creative_.seconds);
    player->progress = bar;
    player->seconds = seconds;
    player->closeButton = &close->gameObject();
    player->hero = hero->gameObject().GetComponent<RectTransform>();
    // Read after the layout has placed the hero at y -10, so it bobs between -24 and 4.
    player->heroRest = player->hero->anchoredPosition;
    overlay_ = root;

    // The game behind the ad is silent until it closes.
    if (audio_) audio_->PauseAll();
    Send(Event::Opening);
    Send(Event::Started);
}

// Only notes that the reward is due. The overlay stays up until the player closes it, and OnClosed
// sends the event.
void HouseAdsNetwork::OnPlayedToTheEnd() {
    earned_ = true;
}

// The state is left alone, so the ad is still showing and its countdown goes on after the page is
// opened.
void HouseAdsNetwork::OnLanding() {
    device_.OpenURL(creative_.landingUrl);
    Send(Event::LeftApplication);
}

void HouseAdsNetwork::OnClosed() {
    // A second close, such as a click after the back key, stops here, so the events are not sent
    // twice.
    if (state_ != State::Showing) return;
    if (GameObject* overlay = overlay_.get()) overlay->world().Destroy(overlay);
    overlay_ = nullptr;
    art_.reset();
    state_ = State::Idle;
    if (audio_) audio_->ResumeAll();
    // The reward is heard as the ad goes, as a phone's game hears it when it runs again after the ad:
    // nothing of the game moves under a creative that is still on screen.
    if (std::exchange(earned_, false)) Send(Event::Rewarded);
    Send(Event::Closed);
}

// Empty unless an overlay with its player exists, so a creative that is merely loaded is not
// reported.
std::optional<HouseAdsNetwork::Playing> HouseAdsNetwork::NowPlaying() const {
    GameObject* overlay = overlay_.get();
    const auto* player = overlay ? overlay->GetComponent<HouseAdPlayer>() : nullptr;
    if (!player) return std::nullopt;
    return Playing{creative_.id, player->SecondsLeft(), player->Closable(), player->rewarded};
}

void HouseAdsNetwork::HandleBackKey(Input& input) {
    if (state_ != State::Showing || !input.GetKeyDown(Key::Escape)) return;
    // Consumed before closing, so the same press does not also act on the game. The key does not
    // wait for the close button: pressed after one second it closes the ad without a reward.
    input.ConsumeKey(Key::Escape);
    OnClosed();
}

}  // namespace engine
