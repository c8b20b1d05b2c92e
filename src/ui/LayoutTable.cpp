/*
 * Turns a table of rows into a tree of screen objects and hands back an index from path to object.
 * The build loop walks the rows once, in order, resolving each parent through the same index it is
 * filling, so a parent row must come before its children. Lookups and the build share one fault
 * routine that stops the program. The index holds plain pointers and owns nothing, so it is usable
 * only while the built objects live.
 */
#include "ui/LayoutTable.h"

#include <cstdio>
#include <cstdlib>

#include "resources/AtlasManager.h"

#include "platform/Object.h"
#include "platform/Resources.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"

namespace pimoly {

namespace {

// The length is passed explicitly because a string_view need not end in a null character.
[[noreturn]] void LayoutFault(std::string_view path, const char* what) {
    std::fprintf(stderr, "screen layout: %.*s %s\n", static_cast<int>(path.size()), path.data(), what);
    std::abort();
}

}  // namespace

engine::GameObject& BuiltLayout::operator[](std::string_view path) const {
    const auto it = objects_.find(std::string(path));
    if (it == objects_.end()) LayoutFault(path, "is not in the layout");
    return *it->second;
}

// Adds a type check to the path lookup, so the typed accessors never return null: a missing path
// stops inside the lookup, a missing component here.
template <class Part>
Part* BuiltLayout::part(std::string_view path, const char* what) const {
    auto* found = (*this)[path].GetComponent<Part>();
    if (!found) LayoutFault(path, what);
    return found;
}

engine::RectTransform* BuiltLayout::rect(std::string_view path) const {
    return part<engine::RectTransform>(path, "has no rect");
}
engine::Image* BuiltLayout::image(std::string_view path) const {
    return part<engine::Image>(path, "is not an image or a button");
}
engine::Button* BuiltLayout::button(std::string_view path) const {
    return part<engine::Button>(path, "is not a button");
}
engine::Text* BuiltLayout::label(std::string_view path) const {
    return part<engine::Text>(path, "is not a label");
}

std::shared_ptr<engine::SpriteAtlas> ScreenAtlas(const char* name) {
    if (auto* atlases = AtlasManager::instance()) return atlases->GetAtlas(name);
    return engine::Resources::LoadAtlas(std::string(AtlasManager::kAtlasFolder) + name);
}

BuiltLayout BuildLayout(const ScreenLayout& layout, engine::GameObject& root,
                        std::span<const LayoutRow> rows) {
    BuiltLayout built;
    for (const LayoutRow& row : rows) {
        const std::string parentPath = row.parent;
        engine::GameObject* parent = parentPath.empty() ? &root : &built[parentPath];
        // Parent "grp_shield" with name "btn_shield" gives "grp_shield/btn_shield"; a row under
        // the root is keyed by its bare name, without a leading slash.
        std::string path = parentPath.empty() ? std::string(row.name) : parentPath + "/" + row.name;
        // Checked before anything is created, since emplace would silently keep the first object
        // and leave the second unreachable by path.
        if (built.objects_.count(path)) LayoutFault(path, "appears twice in the layout");

        engine::GameObject* object = nullptr;
        switch (row.kind) {
            case LayoutRow::Kind::Element:
                object = &layout.Element(row.name, parent, row.anchor, row.position, row.size)->gameObject();
                break;
            case LayoutRow::Kind::Image: {
                auto* image = layout.ImageAt(row.name, parent, row.anchor, row.position, row.size, row.sprite,
                                             row.raycast);
                image->color = row.color;
                object = &image->gameObject();
                break;
            }
            case LayoutRow::Kind::Button: {
                auto* button =
                    layout.ButtonAt(row.name, parent, row.anchor, row.position, row.size, row.sprite, {});
                button->targetGraphic->color = row.color;
                object = &button->gameObject();
                break;
            }
            case LayoutRow::Kind::Label: {
                auto* label = layout.Label(row.name, parent, row.anchor, row.position, row.size, row.text,
                                           row.fontSize, row.color);
                label->alignment = row.align;
                if (row.locale) label->gameObject().AddComponent<LocaleText>()->id = *row.locale;
                object = &label->gameObject();
                break;
            }
        }
        // Hiding a row doesn't skip its children: later rows are still built under it and stay
        // findable by path.
        if (row.hidden) object->SetActive(false);
        // Last use of the path, which is moved into the index; from here on, later rows can name
        // this one as parent.
        built.objects_.emplace(std::move(path), object);
    }
    return built;
}

}  // namespace pimoly
