#include "services/SCI_OurgameInfo.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "game/GameController.h"
#include "persistence/SaveLoad.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/render/ImageSource.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "services/FirebaseManager.h"
#include "services/NetworkManager.h"

namespace pimoly {

namespace {

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

template <class T>
engine::GameObject* ObjectOf(const engine::Ref<T>& ref) {
    auto* component = ref.get();
    return component ? &component->gameObject() : nullptr;
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* l = label.get()) l->SetText(std::move(text));
}

// The store page comes from the server's list and goes to the platform's opener, which starts whatever
// the address names: a store, a browser. Refused are only addresses that reach into the device or run
// what the list's sender wrote: no scheme (the opener takes it for a local path), "file:", script and
// inline-content schemes, and control characters (openers and browsers drop them or split on them).
bool IsSafeToOpen(const std::string& url) {
    const auto control = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    };
    if (url.empty() || std::any_of(url.begin(), url.end(), control)) return false;
    // A browser skips the blanks in front of the scheme.
    const size_t begin = url.find_first_not_of(' ');
    const size_t colon = url.find(':');
    if (begin == std::string::npos || colon == std::string::npos || colon <= begin) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[begin]))) return false;
    std::string scheme;
    for (size_t i = begin; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
        scheme += static_cast<char>(std::tolower(c));
    }
    static constexpr std::string_view kRefused[] = {"file", "javascript", "vbscript", "data", "blob"};
    return std::find(std::begin(kRefused), std::end(kRefused), scheme) == std::end(kRefused);
}

}  // namespace

std::string FormatRewardCoin(int32_t coins) {
    return std::to_string(coins) + " >";
}

const char* ToString(SCI_OurgameInfo::RewardState state) {
    switch (state) {
        case SCI_OurgameInfo::RewardState::AleadyShow:
            return "AleadyShow";
        case SCI_OurgameInfo::RewardState::Recieved:
            return "Recieved";
        case SCI_OurgameInfo::RewardState::Notyet:
            break;
    }
    return "Notyet";
}

void SCI_OurgameInfo::SetInfo(const OurgamesInfo& info, std::function<void()> callback) {
    gamesInfo = info;
    SetText(txt_name, info.name);
    SetText(txt_description, info.description);
    btnCallback = std::move(callback);

    auto* gc = GameController::instance();
    const int32_t* kept = gc && gc->rewardInfo ? gc->rewardInfo->Find(info.name) : nullptr;
    // Only the two states a tap can store mean anything; any other number reads as never tapped.
    const int32_t state = kept && (*kept == 1 || *kept == 2) ? *kept : 0;
    currentType = static_cast<RewardState>(state);
    if (auto* button = btn_reward.get()) button->interactable = currentType != RewardState::Recieved;
    if (currentType == RewardState::AleadyShow) {
        ShowTakeGroup();
    } else if (currentType == RewardState::Recieved) {
        SetFace(OurgamesSpriteType::COMPLETE);
        SetActive(grp_reward.get(), false);
        SetActive(grp_get.get(), false);
    } else {
        SetText(txt_rewardcoin, FormatRewardCoin(info.rewardCoin));
        SetActive(grp_reward.get(), true);
        SetActive(grp_get.get(), false);
    }

    if (info.aosBundleID.empty()) {
        // A game not out yet: greyed, without banner or reward. Its banner is never shown, so none is
        // fetched for it.
        if (auto* face = ObjectOf(img_button)) {
            for (auto* child : face->children()) child->SetActive(false);
            face->SetActive(true);
        }
        if (auto* name = txt_name.get()) {
            engine::Color grey = name->color;
            grey.a = 70.0f / 255.0f;
            name->color = grey;
            if (auto* description = txt_description.get()) description->color = grey;
        }
        SetActive(ObjectOf(img_banner_raw), false);
        SetActive(ObjectOf(btn_reward), false);
        return;
    }
    CheckBannerImageExist(info.imagePath);
}

void SCI_OurgameInfo::SetFace(OurgamesSpriteType type) {
    if (auto* face = img_button.get()) face->sprite = SpritePool[static_cast<size_t>(type)];
}

void SCI_OurgameInfo::ShowTakeGroup() {
    SetFace(OurgamesSpriteType::GET);
    SetText(txt_getcoin, FormatRewardCoin(gamesInfo.rewardCoin));
    SetActive(grp_reward.get(), false);
    SetActive(grp_get.get(), true);
}

void SCI_OurgameInfo::SetRewardTable(RewardState state) {
    auto* gc = GameController::instance();
    if (!gc) return;
    if (!gc->rewardInfo) gc->rewardInfo.emplace();
    gc->rewardInfo->Set(gamesInfo.name, static_cast<int32_t>(state));
}

void SCI_OurgameInfo::OnClick_BTN_GetReward() {
    isSelected = true;
    if (currentType == RewardState::Notyet) {
        // The coins pay for a visit: without a page to open the tap changes nothing. What the opener
        // then does is not known, so an attempt counts.
        auto* device = engine::Services::device();
        if (device && IsSafeToOpen(gamesInfo.landingPageURL)) {
            device->OpenURL(gamesInfo.landingPageURL);
            currentType = RewardState::AleadyShow;
            ShowTakeGroup();
            // Reaches the file with the next save of any kind.
            SetRewardTable(RewardState::AleadyShow);
        }
    } else if (currentType == RewardState::AleadyShow) {
        if (auto* gc = GameController::instance()) {
            // The amount comes from the server: never taken from the purse, never past what it can hold.
            const int32_t room = INT32_MAX - std::max(gc->GetMyCoin(), 0);
            gc->AddMyCoin(std::clamp(gamesInfo.rewardCoin, 0, room));
        }
        SetButtonState(true);
        if (btnCallback) {
            auto once = std::move(btnCallback);
            btnCallback = nullptr;
            once();
        }
    }

    using Firebase = FirebaseManager;
    const auto is = [this](const char* packageId) {
        return gamesInfo.aosBundleID == packageId || gamesInfo.iosBundleID == packageId;
    };
    auto* analytics = Firebase::instance();
    if (!analytics) return;
    if (is(PIMOLY_BLIMSU_PACKAGE_ID)) {
        analytics->AnalyticsAddEvent(Firebase::SceneViewType::OUR_GAMES,
                                     Firebase::EventType::ourgames_blimsu);
    } else if (is(PIMOLY_QORVAT_PACKAGE_ID)) {
        analytics->AnalyticsAddEvent(Firebase::SceneViewType::OUR_GAMES,
                                     Firebase::EventType::ourgames_qorvat);
    }
}

void SCI_OurgameInfo::SetButtonState(bool isGetReward) {
    if (!isGetReward) return;
    currentType = RewardState::Recieved;
    if (auto* button = btn_reward.get()) button->interactable = false;
    SetActive(grp_reward.get(), false);
    SetActive(grp_get.get(), false);
    SetRewardTable(RewardState::Recieved);
    SetFace(OurgamesSpriteType::COMPLETE);
    SaveLoad::Save(false);
}

void SCI_OurgameInfo::CheckBannerImageExist(const std::string& fileName) {
    const std::string path = NetworkManager::ImagePathFor(fileName);
    // A name the data folder cannot keep leaves the banner blank; the row works all the same.
    if (path.empty() || ShowKeptBanner(path)) return;
    auto* network = NetworkManager::instance();
    if (!network) return;
    // Shown from the file once the download has kept it; a row closed meanwhile leaves the file for next
    // time. Only the kept file is read then, so a picture that will not show is never fetched in a loop.
    engine::Ref<SCI_OurgameInfo> self(this);
    network->DownLoadImage(fileName, [self, path](const std::string&) {
        if (auto* row = self.get()) row->ShowKeptBanner(path);
    });
}

bool SCI_OurgameInfo::ShowKeptBanner(const std::string& path) {
    auto* banner = img_banner_raw.get();
    if (!banner) return false;
    std::error_code error;
    std::optional<engine::ImageSource> picture;
    // Only what a download could have kept is read: a larger file is none of ours.
    const auto size = std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error)
                                                                    : std::uintmax_t{0};
    if (!error && size > 0 && size <= NetworkManager::kMaxImageBytes) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        picture = engine::ImageSource::FromBitmapBytes(std::move(bytes), NetworkManager::kMaxImageSide);
    }
    if (!picture) {
        // A blank banner, not a white box.
        banner->sprite = nullptr;
        banner->SetEnabled(false);
        return false;
    }
    const std::string name = std::filesystem::path(path).stem().string();
    banner->sprite = engine::SpriteAtlas::FromImage(name, std::move(*picture))->Get(name);
    banner->SetEnabled(true);
    return true;
}

bool SCI_OurgameInfo::bannerShown() const {
    const auto* banner = img_banner_raw.get();
    return banner && banner->sprite && banner->isActiveAndEnabled();
}

}  // namespace pimoly
