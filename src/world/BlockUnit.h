#pragma once

#include "platform/Object.h"

namespace pimoly {

// One ground block of a map strip; its id places the best-score flag and records the block of death.
class BlockUnit : public engine::Component {
  public:
    int32_t blockID = 0;
};

}  // namespace pimoly
