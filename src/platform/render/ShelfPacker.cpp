/*
 * Packs rectangles by first fit: the first open page, and on it the first shelf that is tall
 * enough and has room left. Failing that, a new shelf opens below the others, then a new page.
 * Pages are never removed, so page numbers already given out stay valid.
 */
#include "platform/render/ShelfPacker.h"

#include <algorithm>

namespace engine {

ShelfPacker::ShelfPacker(int maxPageSize, int padding)
    : maxPageSize_(std::max(maxPageSize, 1)), padding_(std::max(padding, 0)) {}

ShelfPacker::Placement ShelfPacker::Insert(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width > maxPageSize_ || height > maxPageSize_) {
        Page page;
        page.used = {width, height};
        page.dedicated = true;
        pages_.push_back(std::move(page));
        return {pageCount() - 1, 0, 0};
    }
    for (int i = 0; i < pageCount(); ++i) {
        if (auto placed = TryPlace(i, width, height)) return *placed;
    }
    // The size was checked against the page above, so an empty page is sure to take it and the
    // result can be dereferenced.
    pages_.emplace_back();
    return *TryPlace(pageCount() - 1, width, height);
}

std::optional<ShelfPacker::Placement> ShelfPacker::TryPlace(int pageIndex, int width, int height) {
    Page& page = pages_[pageIndex];
    if (page.dedicated || page.closed) return std::nullopt;
    Shelf* shelf = nullptr;
    for (Shelf& s : page.shelves) {
        if (height <= s.height && s.nextX + width <= maxPageSize_) {
            shelf = &s;
            break;
        }
    }
    if (!shelf) {
        if (page.nextY + height > maxPageSize_) return std::nullopt;
        // The gap is added after an item but not required at the page's edge. With pages of 64 and
        // padding 1, a shelf 20 high puts the next at y 21, and one 43 high still fits there.
        page.shelves.push_back({page.nextY, height, 0});
        page.nextY += height + padding_;
        shelf = &page.shelves.back();
    }
    const Placement placed{pageIndex, shelf->nextX, shelf->y};
    shelf->nextX += width + padding_;
    page.used.width = std::max(page.used.width, placed.x + width);
    page.used.height = std::max(page.used.height, placed.y + height);
    return placed;
}

}  // namespace engine
