#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"
#include "services/OurgamesInfo.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace pimoly {

// "{0} >": the reward on a sibling game's button.
std::string FormatRewardCoin(int32_t coins);

// One row of the sibling-games list: the game's name, description and banner, and its reward button. The
// reward takes two taps: the first opens the game's store page, the second pays the coins, once for the
// life of the save.
class SCI_OurgameInfo : public engine::Component {
  public:
    // Stored as the number in the application controller's reward table.
    enum class RewardState : int32_t { Notyet = 0, AleadyShow = 1, Recieved = 2 };
    enum class OurgamesSpriteType : int { COMPLETE = 0, GET = 1, MAX = 2 };
    // The banners are drawn at this size.
    static constexpr engine::Vector2 kBannerSize{187.0f, 173.0f};

    void SetInfo(const OurgamesInfo& info, std::function<void()> callback);
    void OnClick_BTN_GetReward();
    void SetButtonState(bool isGetReward);
    // Shows the banner kept in the data folder, or downloads it and shows it once it is kept.
    void CheckBannerImageExist(const std::string& fileName);
    // A banner picture is on the row.
    bool bannerShown() const;

    std::array<std::shared_ptr<const engine::Sprite>, static_cast<size_t>(OurgamesSpriteType::MAX)>
        SpritePool;
    OurgamesInfo gamesInfo;
    engine::Ref<engine::Image> img_back;
    engine::Ref<engine::Image> img_button;
    engine::Ref<engine::Image> img_banner_raw;
    engine::Ref<engine::Text> txt_name;
    engine::Ref<engine::Text> txt_description;
    engine::Ref<engine::Text> txt_rewardcoin;
    engine::Ref<engine::Text> txt_getcoin;
    engine::Ref<engine::Button> btn_reward;
    engine::Ref<engine::GameObject> grp_reward;
    engine::Ref<engine::GameObject> grp_get;
    // Run once, when the coins are taken.
    std::function<void()> btnCallback;
    RewardState currentType = RewardState::Notyet;
    bool isSelected = false;

  private:
    void SetFace(OurgamesSpriteType type);
    void ShowTakeGroup();
    void SetRewardTable(RewardState state);
    bool ShowKeptBanner(const std::string& path);
};

const char* ToString(SCI_OurgameInfo::RewardState state);

}  // namespace pimoly
