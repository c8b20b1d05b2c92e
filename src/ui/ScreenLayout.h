#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/EnumExpression.h"
#include "platform/World.h"
#include "platform/render/FontCache.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "resources/LocaleManager.h"

namespace pimoly {

// A label whose text comes from the locale table each time it is shown, since the texts load after the
// scene is built.
class LocaleText : public engine::Component {
  public:
    // One of the listed texts, or one of the screens' own captions.
    using Id = std::variant<LocaleID, ScreenTextID>;

    void OnEnable() override {
        auto* label = gameObject().GetComponent<engine::Text>();
        auto* locale = LocaleManager::instance();
        if (!label || !locale) return;
        std::string text = std::visit([locale](auto which) { return locale->GetLocale(which); }, id);
        if (!text.empty()) label->SetText(std::move(text));
    }
    Id id = LocaleID::COMM_PAUSE;
};

// The outlines of display text: ink for white letters, a warm brown for gold ones.
inline const engine::Color kInkOutline = engine::Color::FromRgba8(30, 52, 86);
inline const engine::Color kGoldOutline = engine::Color::FromRgba8(107, 58, 0);

// Every screen draws on a canvas of 640 units in height, whatever the screen's shape; the sorting order
// stacks it among the others.
inline engine::Canvas* ScreenCanvas(engine::GameObject& root, int sortingOrder) {
    auto* canvas = root.GetComponent<engine::Canvas>();
    if (!canvas) canvas = root.AddComponent<engine::Canvas>();
    canvas->referenceResolution = {1136.0f, 640.0f};
    canvas->matchWidthOrHeight = 1.0f;
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

// A screen's controller on its root (added if the root has none yet), over a canvas at that sorting order.
template <class Screen>
Screen* ScreenOn(engine::GameObject& root, int sortingOrder) {
    auto* screen = root.GetComponent<Screen>();
    if (!screen) screen = root.AddComponent<Screen>();
    ScreenCanvas(root, sortingOrder);
    return screen;
}

// The pieces the screens are laid out from: elements at an anchor, images, labels and buttons from one
// UI atlas.
struct ScreenLayout {
    engine::World& world;
    std::shared_ptr<engine::SpriteAtlas> atlas;
    // Whether plain images take the pointer unless told otherwise.
    bool imagesTakePointer = false;

    std::shared_ptr<const engine::Sprite> SpriteNamed(const char* name) const {
        return atlas && name && *name ? atlas->Get(name) : nullptr;
    }

    engine::RectTransform* Element(const char* name, engine::GameObject* parent, engine::AnchorPresets preset,
                                   engine::Vector2 pos, engine::Vector2 size) const {
        auto* object = world.CreateGameObject(name, parent);
        auto* rt = object->AddComponent<engine::RectTransform>();
        rt->sizeDelta = size;
        engine::RectTransformExtensions::SetAnchor(*rt, preset, pos.x, pos.y);
        return rt;
    }

    engine::Image* ImageAt(const char* name, engine::GameObject* parent, engine::AnchorPresets preset,
                           engine::Vector2 pos, engine::Vector2 size, const char* sprite,
                           std::optional<bool> raycast = std::nullopt) const {
        auto* image = Element(name, parent, preset, pos, size)->gameObject().AddComponent<engine::Image>();
        image->sprite = SpriteNamed(sprite);
        image->raycastTarget = raycast.value_or(imagesTakePointer);
        return image;
    }

    // Labels never take the pointer from the button under them.
    engine::Text* Label(const char* name, engine::GameObject* parent, engine::AnchorPresets preset,
                        engine::Vector2 pos, engine::Vector2 size, const char* text, float fontSize,
                        engine::Color color = engine::Color::White()) const {
        auto* label = Element(name, parent, preset, pos, size)->gameObject().AddComponent<engine::Text>();
        label->SetText(text);
        label->fontSize = fontSize;
        label->color = color;
        label->raycastTarget = false;
        return label;
    }

    // Titles and prompts: the bold rounded face with a dark outline and a soft drop, so that they read on
    // every sky of every world.
    static engine::Text* AsDisplay(engine::Text* label, engine::Color outline, float width = 3.0f) {
        label->fontPath = engine::DisplayFontPath();
        label->outlineWidth = width;
        label->outlineColor = outline;
        label->shadowOffset = {0.0f, -width};
        label->shadowColor = engine::Color{0.0f, 0.0f, 0.0f, 0.3f};
        return label;
    }

    engine::Text* LocaleLabel(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                              engine::Vector2 size, LocaleText::Id id, const char* fallback, float fontSize,
                              engine::Color color = engine::Color::White()) const {
        auto* label =
            Label(name, parent, engine::AnchorPresets::MiddleCenter, pos, size, fallback, fontSize, color);
        label->gameObject().AddComponent<LocaleText>()->id = id;
        return label;
    }

    engine::Button* ButtonAt(const char* name, engine::GameObject* parent, engine::AnchorPresets preset,
                             engine::Vector2 pos, engine::Vector2 size, const char* sprite,
                             std::function<void()> onClick) const {
        auto* image = ImageAt(name, parent, preset, pos, size, sprite, true);
        auto* button = image->gameObject().AddComponent<engine::Button>();
        button->targetGraphic = image;
        if (onClick) button->onClick.AddListener(std::move(onClick));
        return button;
    }

    // The invitation to share: a dark backdrop and a panel with the three services' buttons and a close
    // control. Both start hidden.
    struct SharePopup {
        engine::Image* backdrop;
        engine::GameObject* panel;
    };
    struct ShareLook {
        const char* panelSprite;
        engine::Vector2 panelSize;
        float titleY;
        float backdropAlpha;
        const char* closeSprite;
        engine::Vector2 closeOffset;
    };
    SharePopup SharePopupAt(engine::GameObject* parent, const ShareLook& look,
                            const std::function<void()> (&share)[3], std::function<void()> close) const {
        auto* backdrop = ImageAt("obj_popup_share", parent, engine::AnchorPresets::StretchAll, {0.0f, 0.0f},
                                 {0.0f, 0.0f}, "", true);
        backdrop->color = engine::Color{0.0f, 0.0f, 0.0f, look.backdropAlpha};
        auto* panel = &ImageAt("obj_popup_shareBtn", parent, engine::AnchorPresets::MiddleCenter,
                               {0.0f, 0.0f}, look.panelSize, look.panelSprite, true)
                           ->gameObject();
        LocaleLabel("txt_title", panel, {0.0f, look.titleY}, {400.0f, 60.0f}, LocaleID::COMM_SHARE, "SHARE",
                    38.0f);
        static constexpr const char* kButtons[3][2] = {{"btn_facebook", "result_share_facebook"},
                                                       {"btn_twitter", "result_share_twitter"},
                                                       {"btn_wirra", "result_share_wirra"}};
        for (int i = 0; i < 3; ++i) {
            ButtonAt(kButtons[i][0], panel, engine::AnchorPresets::MiddleCenter,
                     {(static_cast<float>(i) - 1.0f) * 145.0f, -36.0f}, {112.0f, 112.0f}, kButtons[i][1],
                     share[i]);
        }
        ButtonAt("btn_close", panel, engine::AnchorPresets::TopRight, look.closeOffset, {80.0f, 80.0f},
                 look.closeSprite, std::move(close));
        backdrop->gameObject().SetActive(false);
        panel->SetActive(false);
        return {backdrop, panel};
    }
};

// A control's handler on its screen, called only while the screen exists.
template <class Screen, class... Args>
std::function<void(Args...)> Call(Screen* screen, void (Screen::*handler)(Args...)) {
    engine::Ref<Screen> ref(screen);
    return [ref, handler](Args... args) {
        if (auto* s = ref.get()) (s->*handler)(args...);
    };
}

}  // namespace pimoly
