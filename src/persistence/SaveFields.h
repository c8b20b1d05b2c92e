#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "core/EnumExpression.h"
#include "platform/DateTime.h"

namespace pimoly {

// One stored field: its JSON key, the values it may hold, and the value it has when the key is missing.
template <class T>
struct SaveField {
    std::string_view key;
    T min;
    T max;
    T fallback;

    constexpr bool Contains(T value) const { return min <= value && value <= max; }

    // value + delta, held to the range: counters and the purse stop at their bounds instead of wrapping,
    // so the game goes on playing and saving at the top and never writes what the reader would refuse.
    constexpr T Add(T value, T delta) const requires std::is_same_v<T, int32_t> {
        const int64_t sum = int64_t{value} + int64_t{delta};
        return static_cast<T>(std::clamp<int64_t>(sum, min, max));
    }
};

// The valid range of every field of the save record, in file order.
//
// The rule: the reader takes a value only when it has the field's type and lies inside its range;
// anything else (text for a number, a fraction for an integer, a non-finite float, a number past either
// bound) counts as the key missing: the field keeps its fallback, and one line on stderr names the field
// and the reason. The reason: every value the game reads from a file or a cloud copy goes on into
// arithmetic, array indices, date conversions and labels, and each of those is sound only inside these
// ranges. The bounds: counts, the purse and the best block are 0 up to the 32-bit maximum, where the game
// holds them as they grow (Add); the best score is 0 up to the largest distance the HUD's 32-bit figure
// can show (the game stops it there too); the skin is one of the four skins and a reward state one of its
// three; a file time is any instant of the calendar DateTime keeps (years 1 to 9999), widened by a day at
// each end because a local time at the edge of that calendar lies up to a zone offset beyond it in UTC.
namespace SaveFields {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Ticks from 0001-01-01 to 1601-01-01, where file times count from.
constexpr int64_t kFileTimeEpochTicks = 584'388 * engine::TimeSpan::kTicksPerDay;
constexpr int64_t kMinFileTime = -kFileTimeEpochTicks - engine::TimeSpan::kTicksPerDay;
constexpr int64_t kMaxFileTime =
    engine::DateTime::kMaxTicks - kFileTimeEpochTicks + engine::TimeSpan::kTicksPerDay;

constexpr SaveField<int32_t> skinType{"skinType",
                                      static_cast<int32_t>(EnumExpression::PlayerSkinType::Normal),
                                      static_cast<int32_t>(EnumExpression::PlayerSkinType::Max) - 1, 0};
constexpr SaveField<bool> isSoundBGMPlay{"isSoundBGMPlay", false, true, true};
constexpr SaveField<bool> isSoundEffectPlay{"isSoundEffectPlay", false, true, true};
constexpr SaveField<int32_t> curGold{"curGold", 0, kInt32Max, 0};
constexpr SaveField<double> bestScore{"bestScore", 0.0, static_cast<double>(kInt32Max), 0.0};
// Block ids count up from 0 along the run.
constexpr SaveField<int32_t> bestIndex{"bestIndex", 0, kInt32Max, 0};
// purchaseInfo: a list of PurchaseInfo; missing, null or not a list is no list (the default four skins).
constexpr SaveField<int64_t> lastDailyBonus{"lastDailyBonus", kMinFileTime, kMaxFileTime, 0};
constexpr SaveField<int64_t> lastPlay{"lastPlay", kMinFileTime, kMaxFileTime, 0};
constexpr SaveField<int32_t> playCount{"playCount", 0, kInt32Max, 0};
constexpr SaveField<int32_t> continuePlayCount{"continuePlayCount", 0, kInt32Max, 0};
constexpr SaveField<int32_t> continueDay{"continueDay", 0, kInt32Max, 0};
// rewardInfos: a list of RewardInfo; missing, null or not a list is no list (the reward table unchanged).

// The fields of one purchaseInfo entry; "name" is any text, "" when missing.
constexpr SaveField<bool> isPurchase{"isPurchase", false, true, false};
// The fields of one rewardInfos entry; "name" is any text, "" when missing. The state is not yet, shown,
// received.
constexpr SaveField<int32_t> isRewardState{"isRewardState", 0, 2, 0};

}  // namespace SaveFields

}  // namespace pimoly
