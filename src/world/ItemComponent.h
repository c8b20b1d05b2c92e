#pragma once

#include "game/EnumExpression.h"
#include "platform/Object.h"

namespace pimoly {

// A special coin on a block: power coin, Mirn coin, gold or bonus gold.
class ItemComponent : public engine::Component {
  public:
    EnumExpression::ItemType m_Type = EnumExpression::ItemType::Gold;
};

}  // namespace pimoly
