#pragma once

#include <optional>
#include <vector>

namespace engine {

// Places rectangles on pages in rows ("shelves") with a gap between neighbours, so that filtering never
// picks up the edge of the next image. A rectangle larger than a page gets a page of its own.
// Feeding rectangles tallest first wastes the least space.
class ShelfPacker {
  public:
    struct Placement {
        int page = 0;
        int x = 0;
        int y = 0;
    };
    struct Size {
        int width = 0;
        int height = 0;
    };

    explicit ShelfPacker(int maxPageSize, int padding = 1);

    Placement Insert(int width, int height);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Nothing more goes on that page (its image is gone); later rectangles find room elsewhere.
    void Close(int page) { pages_[page].closed = true; }
    // The part of a page in use: the size its image needs.
    Size UsedSize(int page) const { return pages_[page].used; }

  private:
    struct Shelf {
        int y;
        int height;
        int nextX;
    };
    struct Page {
        std::vector<Shelf> shelves;
        int nextY = 0;
        Size used;
        bool dedicated = false;
        bool closed = false;
    };

    std::optional<Placement> TryPlace(int pageIndex, int width, int height);

    int maxPageSize_;
    int padding_;
    std::vector<Page> pages_;
};

}  // namespace engine
