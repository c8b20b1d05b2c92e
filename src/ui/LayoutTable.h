#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Math.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/RectTransform.h"
#include "ui/ScreenLayout.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace pimoly {

// Short names of the anchors, so that a table's anchor column stays narrow.
namespace layout_anchors {
inline constexpr auto kTopLeft = engine::AnchorPresets::TopLeft;
inline constexpr auto kTop = engine::AnchorPresets::TopCenter;
inline constexpr auto kTopRight = engine::AnchorPresets::TopRight;
inline constexpr auto kLeft = engine::AnchorPresets::MiddleLeft;
inline constexpr auto kMiddle = engine::AnchorPresets::MiddleCenter;
inline constexpr auto kRight = engine::AnchorPresets::MiddleRight;
inline constexpr auto kBottomLeft = engine::AnchorPresets::BottomLeft;
inline constexpr auto kBottom = engine::AnchorPresets::BottomCenter;
inline constexpr auto kBottomRight = engine::AnchorPresets::BottomRight;
// The whole parent; the parent's width at its top, middle or bottom.
inline constexpr auto kStretch = engine::AnchorPresets::StretchAll;
inline constexpr auto kAcrossTop = engine::AnchorPresets::HorStretchTop;
inline constexpr auto kAcross = engine::AnchorPresets::HorStretchMiddle;
inline constexpr auto kAcrossBottom = engine::AnchorPresets::HorStretchBottom;
}  // namespace layout_anchors

// One element of a screen: its name, the row it hangs under, where it sits and what it shows. A screen's
// layout is a table of these in the order they are built (a parent before its children, earlier rows
// drawn under later ones); its wiring then finds the built objects by path.
struct LayoutRow {
    enum class Kind { Element, Image, Button, Label };

    Kind kind = Kind::Element;
    const char* name = "";
    // The path of an earlier row ("grp_coin", "grp_shield/btn_shield"); empty for the screen's root.
    const char* parent = "";
    engine::AnchorPresets anchor = engine::AnchorPresets::MiddleCenter;
    engine::Vector2 position{};
    engine::Vector2 size{};
    // Images and buttons.
    const char* sprite = "";
    // Labels: the text, or the fallback shown until the locale's text of `locale` is there.
    const char* text = "";
    float fontSize = 0.0f;
    std::optional<LocaleText::Id> locale;
    engine::TextAlign alignment = engine::TextAlign::kCenter;
    engine::Color color = engine::Color::White();
    // Images take the pointer as the layout says unless a row says otherwise; buttons always do, labels
    // never.
    std::optional<bool> raycast;
    bool hidden = false;

    LayoutRow Hidden() const {
        LayoutRow row = *this;
        row.hidden = true;
        return row;
    }
    LayoutRow Tinted(engine::Color c) const {
        LayoutRow row = *this;
        row.color = c;
        return row;
    }
    LayoutRow TakesPointer(bool takes) const {
        LayoutRow row = *this;
        row.raycast = takes;
        return row;
    }
    LayoutRow Aligned(engine::TextAlign align) const {
        LayoutRow row = *this;
        row.alignment = align;
        return row;
    }
    // A label anchored anywhere whose text comes from the locale table (LocaleLabel is centred).
    LayoutRow Localised(LocaleText::Id id) const {
        LayoutRow row = *this;
        row.locale = id;
        return row;
    }
};

// The row kinds, so that a table reads as columns: name, parent, anchor, position, size, then the sprite
// or the text.
inline LayoutRow Element(const char* name, const char* parent, engine::AnchorPresets anchor,
                         engine::Vector2 position, engine::Vector2 size) {
    return {.kind = LayoutRow::Kind::Element,
            .name = name,
            .parent = parent,
            .anchor = anchor,
            .position = position,
            .size = size};
}
inline LayoutRow Image(const char* name, const char* parent, engine::AnchorPresets anchor,
                       engine::Vector2 position, engine::Vector2 size, const char* sprite) {
    LayoutRow row = Element(name, parent, anchor, position, size);
    row.kind = LayoutRow::Kind::Image;
    row.sprite = sprite;
    return row;
}
inline LayoutRow Button(const char* name, const char* parent, engine::AnchorPresets anchor,
                        engine::Vector2 position, engine::Vector2 size, const char* sprite) {
    LayoutRow row = Image(name, parent, anchor, position, size, sprite);
    row.kind = LayoutRow::Kind::Button;
    return row;
}
inline LayoutRow Label(const char* name, const char* parent, engine::AnchorPresets anchor,
                       engine::Vector2 position, engine::Vector2 size, const char* text, float fontSize) {
    LayoutRow row = Element(name, parent, anchor, position, size);
    row.kind = LayoutRow::Kind::Label;
    row.text = text;
    row.fontSize = fontSize;
    return row;
}
// A centred label whose text comes from the locale table each time it is shown (see Localised for
// other anchors).
inline LayoutRow LocaleLabel(const char* name, const char* parent, engine::Vector2 position,
                             engine::Vector2 size, LocaleText::Id id, const char* fallback, float fontSize) {
    LayoutRow row =
        Label(name, parent, engine::AnchorPresets::MiddleCenter, position, size, fallback, fontSize);
    row.locale = id;
    return row;
}

// The objects a layout table built, by path ("grp_shield/btn_shield/img_coin"). Asking for a path the
// table does not have, or for a part its row does not make, is a fault in the screen's code: it is
// reported with the path and stops the program.
class BuiltLayout {
  public:
    engine::GameObject& operator[](std::string_view path) const;
    engine::RectTransform* rect(std::string_view path) const;
    engine::Image* image(std::string_view path) const;
    engine::Button* button(std::string_view path) const;
    engine::Text* label(std::string_view path) const;

  private:
    friend BuiltLayout BuildLayout(const ScreenLayout& layout, engine::GameObject& root,
                                   std::span<const LayoutRow> rows);
    template <class Part>
    Part* part(std::string_view path, const char* what) const;

    std::unordered_map<std::string, engine::GameObject*> objects_;
};

// An atlas the screens are drawn from ("atl_ui"), through the session's atlas cache (AtlasManager), or
// straight from its files while there is no cache (a screen built alone).
std::shared_ptr<engine::SpriteAtlas> ScreenAtlas(const char* name = "atl_ui");

// Builds the rows under `root`, in order, from the layout's atlas.
BuiltLayout BuildLayout(const ScreenLayout& layout, engine::GameObject& root,
                        std::span<const LayoutRow> rows);

}  // namespace pimoly
