#pragma once

#include <string>

#include "platform/Math.h"

namespace engine {

class SpriteAtlas;

// A named image of an atlas. Its size in the world is its design size over its pixels per unit; the pivot
// is the point placed on the object's position, as a fraction of the size from the left and from the bottom.
class Sprite {
  public:
    Sprite(const SpriteAtlas& atlas, int index, std::string name, Vector2 designSize, Vector2 pivot,
           float pixelsPerUnit)
        : atlas_(&atlas),
          index_(index),
          name_(std::move(name)),
          designSize_(designSize),
          pivot_(pivot),
          pixelsPerUnit_(pixelsPerUnit) {}

    const std::string& name() const { return name_; }
    Vector2 size() const { return designSize_ * (1.0f / pixelsPerUnit_); }
    Vector2 designSize() const { return designSize_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

    const SpriteAtlas& atlas() const { return *atlas_; }
    int index() const { return index_; }

  private:
    const SpriteAtlas* atlas_;
    int index_;
    std::string name_;
    Vector2 designSize_;
    Vector2 pivot_;
    float pixelsPerUnit_;
};

}  // namespace engine
