#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pimoly {

// One skin's ownership; the name is the skin in lower case ("normal", "dino", "fox", "tiger").
struct PurchaseInfo {
    PurchaseInfo() = default;
    PurchaseInfo(std::string name, bool isPurchase) : name(std::move(name)), isPurchase(isPurchase) {}

    std::string name;
    bool isPurchase = false;

    bool operator==(const PurchaseInfo&) const = default;
};

// One cross-promotion game's reward state: 0 not yet, 1 shown, 2 received.
struct RewardInfo {
    RewardInfo() = default;
    RewardInfo(std::string name, int32_t isRewardState)
        : name(std::move(name)), isRewardState(isRewardState) {}

    std::string name;
    int32_t isRewardState = 0;

    bool operator==(const RewardInfo&) const = default;
};

// The player's progress as the save file keeps it. The fields are in file order: the JSON text lists its
// keys in this order. Times are file times (100 ns ticks since 1601-01-01 UTC).
struct SaveData {
    int32_t skinType = 0;
    bool isSoundBGMPlay = true;
    bool isSoundEffectPlay = true;
    int32_t curGold = 0;
    double bestScore = 0.0;
    int32_t bestIndex = 0;
    std::optional<std::vector<PurchaseInfo>> purchaseInfo;
    int64_t lastDailyBonus = 0;
    int64_t lastPlay = 0;
    int32_t playCount = 0;
    int32_t continuePlayCount = 0;
    int32_t continueDay = 0;
    std::optional<std::vector<RewardInfo>> rewardInfos;

    bool operator==(const SaveData&) const = default;

    // Compact JSON, every key present; an absent list is written as an empty array.
    std::string ToJson() const;
    // Keys that are missing keep their construction values and unknown keys are ignored. Text that is not
    // a JSON object, or a known key holding a value of the wrong type or out of range, gives nothing, so a
    // damaged record is never half read.
    static std::optional<SaveData> FromJson(std::string_view text);

    // The owned skins of a first start: normal owned, the other three not.
    static std::vector<PurchaseInfo> DefaultPurchaseInfo();
};

}  // namespace pimoly
