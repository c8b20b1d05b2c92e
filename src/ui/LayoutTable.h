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
    engine::TextAlign align = engine::TextAlign::kCenter;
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
    // Labels: where the text sits in the row's width.
    LayoutRow Aligned(engine::TextAlign a) const {
        LayoutRow row = *this;
        row.align = a;
        return row;
    }
    // Labels at any anchor whose text comes from the locale table, `text` standing in until it is there.
    LayoutRow Localized(LocaleText::Id id) const {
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
// A label whose text comes from the locale table each time it is shown; centred, as all of them are.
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
