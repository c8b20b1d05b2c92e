/*
 * Builds one row per promoted game from a sample item and keeps the list from scrolling past its
 * ends. SetGamesInfo clears the old rows, stacks the new ones downwards and sizes the content to
 * fit them; LateUpdate then relies on that height each frame.
 */
#include "services/OurgamesScrollList.h"

#include <algorithm>
#include <string>

#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "services/SCI_OurgameInfo.h"

namespace pimoly {

bool OurgamesScrollList::IsThisApp(const OurgamesInfo& info) {
    return info.aosBundleID == PIMOLY_PACKAGE_ID;
}

void OurgamesScrollList::SetGamesInfo(const std::vector<OurgamesInfo>& info, std::function<void()> callback) {
    // Rows of an earlier list would stand under the new ones.
    RemoveListItems();
    gamesInfo = info;
    auto* content = obj_content.get();
    engine::GameObject& parent = content ? content->gameObject() : gameObject();
    int shown = 0;
    for (size_t index = 0; index < gamesInfo.size() && obj_sampleItem; ++index) {
        const OurgamesInfo& entry = gamesInfo[index];
        // The running game does not advertise itself.
        if (IsThisApp(entry)) continue;
        engine::GameObject* item = obj_sampleItem(parent);
        if (!item) continue;
        item->SetLocalScale({1.0f, 1.0f, 1.0f});
        item->SetName("Item_Ourgames_" + std::to_string(index));
        // Placed by shown, not index, so a skipped entry leaves no gap: if entry 1 of 0, 1, 2 is
        // skipped, entry 2 is named Item_Ourgames_2 but stands in the second place.
        if (auto* rt = item->GetComponent<engine::RectTransform>())
            rt->anchoredPosition.y = -(topPadding + itemSpacing * static_cast<float>(shown));
        auto* row = item->GetComponent<SCI_OurgameInfo>();
        if (!row) row = item->AddComponent<SCI_OurgameInfo>();
        row->SetInfo(entry, callback);
        obj_curList.emplace_back(item);
        item->SetActive(true);
        ++shown;
    }
    // The list opens at its first row.
    if (content) {
        content->sizeDelta.y = topPadding + itemSpacing * static_cast<float>(shown);
        content->anchoredPosition.y = 0.0f;
    }
    if (auto* scroll = scrollRect.get()) scroll->StopMovement();
}

void OurgamesScrollList::RemoveListItems() {
    for (const auto& ref : obj_curList) {
        if (auto* item = ref.get()) {
            // Hidden first, so the old row is gone from view whenever the destruction takes
            // effect.
            item->SetActive(false);
            world().Destroy(item);
        }
    }
    obj_curList.clear();
}

void OurgamesScrollList::LateUpdate() {
    auto* content = obj_content.get();
    auto* view = gameObject().GetComponent<engine::RectTransform>();
    if (!content || !view) return;
    // Content 900 high in a view of 600 may scroll from 0 to 300; content shorter than the view
    // gives 0 and stays at the top.
    const float overflow = std::max(content->sizeDelta.y - view->rect().height, 0.0f);
    const float y = std::clamp(content->anchoredPosition.y, 0.0f, overflow);
    // Within the range clamp returns the same value, so movement is stopped only at an end.
    if (y == content->anchoredPosition.y) return;
    content->anchoredPosition.y = y;
    if (auto* scroll = scrollRect.get()) scroll->StopMovement();
}

}  // namespace pimoly
