#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persistence/SaveFields.h"

namespace pimoly {

// One skin's ownership; the name is the skin in lower case ("normal", "dino", "fox", "tiger").
struct PurchaseInfo {
    PurchaseInfo() = default;
    PurchaseInfo(std::string name, bool isPurchase) : name(std::move(name)), isPurchase(isPurchase) {}

    std::string name;
    bool isPurchase = SaveFields::isPurchase.fallback;

    bool operator==(const PurchaseInfo&) const = default;
};

// One cross-promotion game's reward state: 0 not yet, 1 shown, 2 received.
struct RewardInfo {
    RewardInfo() = default;
    RewardInfo(std::string name, int32_t isRewardState)
        : name(std::move(name)), isRewardState(isRewardState) {}

    std::string name;
    int32_t isRewardState = SaveFields::isRewardState.fallback;

    bool operator==(const RewardInfo&) const = default;
};

// The player's progress as the save file keeps it. The fields are in file order: the JSON text lists its
// keys in this order. Times are file times (100 ns ticks since 1601-01-01 UTC).
struct SaveData {
    int32_t skinType = SaveFields::skinType.fallback;
    bool isSoundBGMPlay = SaveFields::isSoundBGMPlay.fallback;
    bool isSoundEffectPlay = SaveFields::isSoundEffectPlay.fallback;
    int32_t curGold = SaveFields::curGold.fallback;
    double bestScore = SaveFields::bestScore.fallback;
    int32_t bestIndex = SaveFields::bestIndex.fallback;
    std::optional<std::vector<PurchaseInfo>> purchaseInfo;
    int64_t lastDailyBonus = SaveFields::lastDailyBonus.fallback;
    int64_t lastPlay = SaveFields::lastPlay.fallback;
    int32_t playCount = SaveFields::playCount.fallback;
    int32_t continuePlayCount = SaveFields::continuePlayCount.fallback;
    int32_t continueDay = SaveFields::continueDay.fallback;
    std::optional<std::vector<RewardInfo>> rewardInfos;

    bool operator==(const SaveData&) const = default;

    // Compact JSON, every key present; an absent list is written as an empty array.
    std::string ToJson() const;
    // Receives the key of a field whose value was not taken (a list entry's as "rewardInfos[3].name") and
    // why; the field keeps its construction value.
    using Complaint = std::function<void(std::string_view key, std::string_view why)>;

    // Keys that are missing keep their construction values and unknown keys are ignored; so is a value of
    // the wrong type or outside its field's range (SaveFields), which is told to complain. Text that is not
    // a JSON object gives nothing.
    static std::optional<SaveData> FromJson(std::string_view text, const Complaint& complain = nullptr);

    // The owned skins of a first start: normal owned, the other three not.
    static std::vector<PurchaseInfo> DefaultPurchaseInfo();
};

}  // namespace pimoly
