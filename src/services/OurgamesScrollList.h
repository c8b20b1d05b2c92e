#pragma once

#include <functional>
#include <vector>

#include "platform/Object.h"
#include "services/OurgamesInfo.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace pimoly {

// The sibling-games popup's list: one row per listed game but this one, built from the row template in
// document order and named by the game's index in the document. Rows past the view are reached by dragging
// the list, which never scrolls beyond its first or last row.
class OurgamesScrollList : public engine::Component {
  public:
    // Builds one row under the parent, as the scene lays it out.
    using ItemTemplate = std::function<engine::GameObject*(engine::GameObject& parent)>;

    void SetGamesInfo(const std::vector<OurgamesInfo>& info, std::function<void()> callback);
    void RemoveListItems();
    // Whether the entry is this application itself, which the list leaves out.
    static bool IsThisApp(const OurgamesInfo& info);

    void LateUpdate() override;

    ItemTemplate obj_sampleItem;
    std::vector<OurgamesInfo> gamesInfo;
    std::vector<engine::Ref<engine::GameObject>> obj_curList;
    // The dragged panel the rows stand on, anchored to the top of the view, and its scroll view.
    engine::Ref<engine::RectTransform> obj_content;
    engine::Ref<engine::ScrollRect> scrollRect;
    // From the top of one row to the top of the next, and above the first.
    float itemSpacing = 112.0f;
    float topPadding = 6.0f;
};

}  // namespace pimoly
