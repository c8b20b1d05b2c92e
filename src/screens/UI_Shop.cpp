/*
 * Keeps the shop's view in step with the carousel and the player's purchases, and carries out
 * buying, choosing a skin and closing. The carousel's centred index is copied into m_curSkinType
 * by SetCharacterInfo, and the title, the buttons, OnClick_BTN_Buy and SelectedPlay then work from
 * that copy. Start finds the widgets and runs Initialize, and later showings repeat only
 * Initialize. A successful purchase redraws the skins and both purses, while Play first closes the
 * shop and applies the skin after a short wait. Widgets and managers are tested before use, so a
 * missing one skips its own step.
 */
#include "screens/UI_Shop.h"

#include <string>

#include "game/GameController.h"
#include "game/GameData.h"
#include "platform/World.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "resources/AtlasManager.h"
#include "resources/SoundManager.h"
#include "runner/PlayerController.h"
#include "screens/ScrollRectSnap.h"
#include "screens/UI_Main.h"
#include "screens/UI_Result.h"
#include "services/AchivementManager.h"
#include "ui/ScreenMotion.h"
#include "ui/UIController.h"
#include "world/ImageAnimation.h"

namespace pimoly {

namespace {

using GameStatus = GameControllerEnums::GameStatus;

// One more than the highest skin number. It must match the titles at the start of ShopSpriteType,
// because a skin number below it is used directly as a title slot.
constexpr int kSkinCount = 4;

// Looks the skin up in purchaseInfo by its lower-case name. A number outside 0 to 3, missing
// purchase data and a name with no entry all count as not owned.
bool Owns(const GameController& gc, int skin) {
    if (!gc.purchaseInfo || skin < 0 || skin >= kSkinCount) return false;
    const bool* owned =
        gc.purchaseInfo->Find(LowerCaseName(static_cast<EnumExpression::PlayerSkinType>(skin)));
    return owned && *owned;
}

// Colours any kind of graphic, so the same call serves both the labels and the coin picture of the
// buy button. A missing child or one without a graphic is left alone.
void Tint(engine::GameObject* parent, const char* child, engine::Color color) {
    engine::GameObject* object = parent ? parent->Find(child) : nullptr;
    if (!object) return;
    if (auto* graphic = object->GetComponent<engine::Graphic>()) graphic->color = color;
}

void FireDisappear(engine::GameObject* object) {
    if (!object) return;
    if (auto* motion = object->GetComponent<SlideMotion>()) motion->SetTrigger("disappear");
}

}  // namespace

// Messages reach these methods by the quoted name, so a name here must stay the same as the one a
// sender uses. The table is built on the first call and shared by all instances.
const engine::MessageTable& UI_Shop::Messages() const {
    static const engine::MessageTable table = engine::MessageTable::For<UI_Shop>({
        {"SetCharacterInfo", &UI_Shop::SetCharacterInfo},
        {"SetUpdateCoin", &UI_Shop::SetUpdateCoin},
        {"OnClick_BTN_Buy", &UI_Shop::OnClick_BTN_Buy},
        {"OnClick_BTN_Play", &UI_Shop::OnClick_BTN_Play},
        {"OnClick_BTN_Exit", &UI_Shop::OnClick_BTN_Exit},
        {"ExitShop", &UI_Shop::ExitShop},
        {"CheckAchivement", &UI_Shop::CheckAchivement},
    });
    return table;
}

// Looks widgets up by their path under the shop's root, so renaming or moving an object in the
// layout leaves its reference empty.
void UI_Shop::FindWidgets() {
    engine::GameObject& root = gameObject();
    if (auto* object = root.Find("Panel/grp_coin/txt_coin")) txt_coin = object->GetComponent<engine::Text>();
    obj_btn_buy = root.Find("Panel/grp_button/btn_buy");
    obj_btn_play = root.Find("Panel/grp_button/btn_play");
    if (auto* buy = obj_btn_buy.get()) {
        if (auto* price = buy->Find("txt_coin")) txt_charactercoin = price->GetComponent<engine::Text>();
    }
    if (auto* title = root.Find("Panel/img_title")) img_title = title->GetComponent<engine::Image>();
    obj_scroll = root.Find("Panel/grp_scroll/Scroll_View/Contents");
    grp_btn = root.Find("Panel/grp_button");
    grp_power = root.Find("Panel/grp_power");
    // The position of a picture in this list is its skin number, so the pictures under the content
    // must be found in the order of PlayerSkinType. Clearing first keeps a repeated search from
    // shifting those numbers.
    img_tamos.clear();
    if (auto* content = obj_scroll.get()) {
        cmp_scroll = content->GetComponentInParent<ScrollRectSnap>();
        for (auto* image : content->GetComponentsInChildren<engine::Image>(true)) {
            // The content object may carry an image of its own. Counting it as a skin would move
            // each skin found after it up by one.
            if (&image->gameObject() != content) img_tamos.emplace_back(image);
        }
    }
}

void UI_Shop::Start() {
    if (isStarted_) return;
    isStarted_ = true;
    FindWidgets();
    Initialize();
}

void UI_Shop::OnEnable() {
    // The first showing is set up before the first frame, once the widgets are found.
    if (isStarted_) Initialize();
}

// Undoes the SetAtlas calls of Initialize, which takes the atlas again at the next showing.
void UI_Shop::OnDisable() {
    for (auto& image : img_tamos) {
        auto* graphic = image.get();
        if (auto* frames = graphic ? graphic->gameObject().GetComponent<ImageAnimation>() : nullptr)
            frames->ReleaseAtlas();
    }
}

void UI_Shop::Update() {
    if (world().input().GetKeyDown(engine::Key::Escape)) ExitShop();
}

// Brings the shop up to date for a showing: the purse first, then the skins and buttons, and last
// the atlas for the pictures' animations.
void UI_Shop::Initialize() {
    // This value lasts only when there is no carousel; otherwise SetCharacterInfo replaces it with
    // the centred skin a moment later.
    if (auto* gc = GameController::instance()) m_curSkinType = static_cast<int32_t>(gc->curSkinType);
    SetCoinInfo();
    SetCharacterInfo();
    for (auto& image : img_tamos) {
        auto* graphic = image.get();
        if (!graphic) continue;
        if (auto* frames = graphic->gameObject().GetComponent<ImageAnimation>()) frames->SetAtlas(kShopAtlas);
    }
}

void UI_Shop::SetCoinInfo() {
    auto* gc = GameController::instance();
    if (auto* label = txt_coin.get(); label && gc) label->SetText(std::to_string(gc->GetMyCoin()));
}

// Needs both the carousel and the game controller, and changes nothing without them. It can be
// called again at any time, since it works everything out afresh from the centred index and the
// purchases.
void UI_Shop::SetCharacterInfo() {
    auto* scroll = cmp_scroll.get();
    auto* gc = GameController::instance();
    if (!scroll || !gc) return;
    m_curSkinType = scroll->minImageNum;

    for (size_t i = 0; i < img_tamos.size(); ++i) {
        auto* image = img_tamos[i].get();
        if (!image) continue;
        image->gameObject().SetActive(true);
        const int skin = static_cast<int>(i);
        // Only the centred skin's picture plays its frames; the others have their animation
        // switched off.
        if (auto* frames = image->gameObject().GetComponent<ImageAnimation>())
            frames->SetEnabled(skin == m_curSkinType);
        // A skin not owned shows as a silhouette.
        image->color = Owns(*gc, skin) ? engine::Color::White() : engine::Color{0.0f, 0.0f, 0.0f, 1.0f};
    }

    const bool owned = Owns(*gc, m_curSkinType);
    if (auto* title = img_title.get()) {
        // An owned skin uses its own number as the slot, so skin 2 shows TITLE_FOX. When it is not
        // owned, slot 4, TITLE_QUESTION, hides the name.
        const auto slot = owned && m_curSkinType >= 0 && m_curSkinType < kSkinCount
                              ? static_cast<size_t>(m_curSkinType)
                              : static_cast<size_t>(ShopSpriteType::TITLE_QUESTION);
        title->sprite = shopSpritePool[slot];
    }
    // Every skin but the normal one dashes on power coins, bought or not: the teaser sells it.
    if (auto* power = grp_power.get())
        power->SetActive(m_curSkinType != static_cast<int32_t>(PlayerSkinType::Normal));

    engine::GameObject* buy = obj_btn_buy.get();
    engine::GameObject* play = obj_btn_play.get();
    // Without purchase data the two buttons stay as they were, although the pictures and the title
    // above have already been drawn as not owned.
    if (!buy || !play || !gc->purchaseInfo) return;
    play->SetActive(owned);
    buy->SetActive(!owned);
    // The price, button face and tints below belong to the buy button, which has just been hidden
    // for an owned skin.
    if (owned) return;

    auto* data = GameData::instance();
    // One price holds for all skins, with the built-in default standing in when GameData is
    // absent.
    const int32_t price = data ? data->purchaseValue : GameData::Defaults::purchaseValue;
    if (auto* label = txt_charactercoin.get()) label->SetText(std::to_string(price));
    // A purse exactly equal to the price is enough.
    const bool affordable = gc->GetMyCoin() >= price;
    if (auto* face = buy->GetComponent<engine::Image>())
        face->sprite =
            shopSpritePool[static_cast<size_t>(affordable ? ShopSpriteType::BTN : ShopSpriteType::BTN_B)];
    if (auto* button = buy->GetComponent<engine::Button>()) button->interactable = affordable;
    const engine::Color childColor =
        affordable ? engine::Color::White() : (data ? data->alpha_half : GameData::Defaults::alpha_half);
    Tint(buy, "txt_buy", childColor);
    Tint(buy, "img_coin", childColor);
    Tint(buy, "txt_coin", childColor);
}

// The main menu has its own coin label, which would keep the old amount after a purchase unless it
// is refreshed here too.
void UI_Shop::SetUpdateCoin() {
    SetCoinInfo();
    auto* ui = UIController::instance();
    engine::GameObject* mainScreen = ui ? ui->GetUI(GameStatus::Main) : nullptr;
    if (auto* menu = mainScreen ? mainScreen->GetComponent<UI_Main>() : nullptr) menu->SetCoinInfo();
}

// The sound plays whether or not the purchase goes through. After a success SetCharacterInfo swaps
// the buy button for the play button, and only then are the purses redrawn.
void UI_Shop::OnClick_BTN_Buy() {
    if (auto* sound = SoundManager::instance()) sound->PlaySound(SoundPlayer::Sound::BUY);
    auto* gc = GameController::instance();
    if (gc && gc->PurchaseSkin(static_cast<PlayerSkinType>(m_curSkinType))) {
        SetCharacterInfo();
        SetUpdateCoin();
    }
    // This runs after a refused purchase as well, because the check depends on the total of skins
    // owned and not on this press.
    CheckAchivement();
}

// The closing starts at once, and the skin changes 0.3 seconds later in SelectedPlay.
void UI_Shop::OnClick_BTN_Play() {
    ExitShop();
    StartSequence(SelectedPlay(0.3f), "SelectedPlay");
}

void UI_Shop::OnClick_BTN_Exit() {
    ExitShop();
}

// Shared by the exit button, the Escape key and Play. It only triggers the closing animations and
// does not hide the shop itself.
void UI_Shop::ExitShop() {
    if (auto* sound = SoundManager::instance()) sound->PlayBTNSound();
    if (auto* title = img_title.get()) FireDisappear(&title->gameObject());
    FireDisappear(grp_btn.get());
    FireDisappear(grp_power.get());
    if (auto* atlases = AtlasManager::instance()) atlases->ReleaseAtlas(kShopAtlas);
    auto* gc = GameController::instance();
    // Over the main menu the work ends here. The rest is for a shop opened from the result screen,
    // whose best-score effect is switched on as the shop leaves.
    if (!gc || gc->GetStatus() != GameStatus::Result) return;
    auto* ui = UIController::instance();
    engine::GameObject* resultScreen = ui ? ui->GetUI(GameStatus::Result) : nullptr;
    if (auto* result = resultScreen ? resultScreen->GetComponent<UI_Result>() : nullptr)
        result->SetActiveBestScoreEffect(true);
}

// Two purchased skins are not enough; the report starts at a count of three and gives full
// progress straight away.
void UI_Shop::CheckAchivement() {
    auto* gc = GameController::instance();
    if (!gc || gc->GetPurchaseSkinCount() <= 2) return;
    if (auto* services = AchivementManager::instance())
        services->ReportProgressAchivement(EnumExpression::AchivementType::genius_transformer, 100.0);
}

// The wait runs on real time, so a changed or stopped game clock does not stretch it. The skin is
// read after the wait, not when the button was pressed.
engine::Sequence UI_Shop::SelectedPlay(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    auto* gc = GameController::instance();
    if (!gc) co_return;
    const auto skin = static_cast<PlayerSkinType>(m_curSkinType);
    // The sound and the effect mark a real change only. SetSkin below is called even when the same
    // skin is chosen again.
    if (skin != gc->curSkinType) {
        if (auto* sound = SoundManager::instance()) sound->PlaySound(SoundPlayer::Sound::DASH_CHANGE);
        if (auto* player = gc->m_Player.get()) player->PlayChangeEffect();
    }
    gc->SetSkin(skin);
}

}  // namespace pimoly
