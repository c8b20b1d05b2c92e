#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/EnumExpression.h"
#include "platform/Object.h"
#include "platform/Sequence.h"

namespace engine {
class Animator;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace pimoly {

class ScrollRectSnap;

// The shop over the main menu or the result screen: the skin carousel, the centred skin's title, and
// a buy button (price, greyed when the purse is short) or a play button for a skin already owned.
class UI_Shop : public engine::Component {
  public:
    using PlayerSkinType = EnumExpression::PlayerSkinType;
    static constexpr const char* kShopAtlas = "atl_tamo_shop";

    // Titles by skin, then the unknown skin's title and the two faces of the buy button.
    enum class ShopSpriteType : int {
        TITLE_NORMAL = 0,
        TITLE_DINO = 1,
        TITLE_FOX = 2,
        TITLE_TIGER = 3,
        TITLE_QUESTION = 4,
        BTN_B = 5,
        BTN = 6,
        MAX = 7,
    };

    const engine::MessageTable& Messages() const override;
    void Start() override;
    void OnEnable() override;
    // The skins' pictures let their atlas go while the shop is hidden.
    void OnDisable() override;
    void Update() override;

    void Initialize();
    void SetCoinInfo();
    // Dresses every skin image, the title and the buttons for the skin under the centre.
    void SetCharacterInfo();
    // The shop's purse and the main menu's.
    void SetUpdateCoin();
    void OnClick_BTN_Buy();
    void OnClick_BTN_Play();
    void OnClick_BTN_Exit();
    // Starts the closing animations; the last keyframe of the buttons' one hides the shop.
    void ExitShop();
    void CheckAchivement();

    std::array<std::shared_ptr<const engine::Sprite>, static_cast<size_t>(ShopSpriteType::MAX)>
        shopSpritePool;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::Text> txt_charactercoin;
    engine::Ref<engine::GameObject> obj_btn_buy;
    engine::Ref<engine::GameObject> obj_btn_play;
    engine::Ref<engine::Image> img_title;
    engine::Ref<engine::GameObject> obj_scroll;
    engine::Ref<ScrollRectSnap> cmp_scroll;
    std::vector<engine::Ref<engine::Image>> img_tamos;
    engine::Ref<engine::GameObject> grp_btn;
    // The teaser of the dash, shown under every skin but the normal one.
    engine::Ref<engine::GameObject> grp_power;
    int32_t m_curSkinType = 0;

  private:
    engine::Sequence SelectedPlay(float delay);
    void FindWidgets();

    bool isStarted_ = false;
};

}  // namespace pimoly
