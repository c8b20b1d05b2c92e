#include "persistence/SaveData.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace pimoly {

namespace {

using Json = nlohmann::ordered_json;

// Integers may arrive in any number form (7, 7.0, 7e0); a fraction or a value out of range is refused
// rather than rounded or wrapped.
template <class T>
bool ReadInteger(const Json& value, T& out) {
    static_assert(std::is_signed_v<T>);
    constexpr auto kMin = std::numeric_limits<T>::min();
    constexpr auto kMax = std::numeric_limits<T>::max();
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(kMax)) return false;
        out = static_cast<T>(u);
        return true;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<int64_t>();
        if (i < kMin || i > kMax) return false;
        out = static_cast<T>(i);
        return true;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // -2^(bits-1) is exact in a double, and so is 2^(bits-1), the first value past the top.
        const double low = static_cast<double>(kMin);
        const double pastTop = -low;
        if (!std::isfinite(d) || std::trunc(d) != d || d < low || d >= pastTop) return false;
        out = static_cast<T>(d);
        return true;
    }
    return false;
}

bool ReadDouble(const Json& value, double& out) {
    if (!value.is_number()) return false;
    out = value.get<double>();
    return true;
}

bool ReadBool(const Json& value, bool& out) {
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}

bool ReadString(const Json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

// Reads the known keys of one object; a missing key leaves its field alone, a bad value spoils the whole.
class FieldReader {
  public:
    explicit FieldReader(const Json& object) : object_(object) {}

    template <class T, class Read>
    void Field(const char* key, T& field, Read read) {
        const auto it = object_.find(key);
        if (it == object_.end()) return;
        if (!read(*it, field)) ok_ = false;
    }
    bool ok() const { return ok_; }

  private:
    const Json& object_;
    bool ok_ = true;
};

bool ReadPurchase(const Json& value, PurchaseInfo& out) {
    if (!value.is_object()) return false;
    FieldReader reader(value);
    reader.Field("name", out.name, ReadString);
    reader.Field("isPurchase", out.isPurchase, ReadBool);
    return reader.ok();
}

bool ReadReward(const Json& value, RewardInfo& out) {
    if (!value.is_object()) return false;
    FieldReader reader(value);
    reader.Field("name", out.name, ReadString);
    reader.Field("isRewardState", out.isRewardState, ReadInteger<int32_t>);
    return reader.ok();
}

// null stands for an absent list.
template <class T, class ReadElement>
auto ListReader(ReadElement readElement) {
    return [readElement](const Json& value, std::optional<std::vector<T>>& out) {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        if (!value.is_array()) return false;
        std::vector<T> list;
        list.reserve(value.size());
        for (const Json& element : value) {
            T item;
            if (!readElement(element, item)) return false;
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    };
}

}  // namespace

std::vector<PurchaseInfo> SaveData::DefaultPurchaseInfo() {
    return {{"normal", true}, {"dino", false}, {"fox", false}, {"tiger", false}};
}

std::string SaveData::ToJson() const {
    Json purchases = Json::array();
    if (purchaseInfo) {
        for (const PurchaseInfo& p : *purchaseInfo) {
            Json entry;
            entry["name"] = p.name;
            entry["isPurchase"] = p.isPurchase;
            purchases.push_back(std::move(entry));
        }
    }
    Json rewards = Json::array();
    if (rewardInfos) {
        for (const RewardInfo& r : *rewardInfos) {
            Json entry;
            entry["name"] = r.name;
            entry["isRewardState"] = r.isRewardState;
            rewards.push_back(std::move(entry));
        }
    }

    Json document;
    document["skinType"] = skinType;
    document["isSoundBGMPlay"] = isSoundBGMPlay;
    document["isSoundEffectPlay"] = isSoundEffectPlay;
    document["curGold"] = curGold;
    // JSON has no NaN or infinity; the writer would put null there and the file would no longer read.
    document["bestScore"] = std::isfinite(bestScore) ? bestScore : 0.0;
    document["bestIndex"] = bestIndex;
    document["purchaseInfo"] = std::move(purchases);
    document["lastDailyBonus"] = lastDailyBonus;
    document["lastPlay"] = lastPlay;
    document["playCount"] = playCount;
    document["continuePlayCount"] = continuePlayCount;
    document["continueDay"] = continueDay;
    document["rewardInfos"] = std::move(rewards);
    // Names come from outside (the game list); a stray invalid byte must not make the save fail.
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<SaveData> SaveData::FromJson(std::string_view text) {
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;

    SaveData data;
    FieldReader reader(document);
    reader.Field("skinType", data.skinType, ReadInteger<int32_t>);
    reader.Field("isSoundBGMPlay", data.isSoundBGMPlay, ReadBool);
    reader.Field("isSoundEffectPlay", data.isSoundEffectPlay, ReadBool);
    reader.Field("curGold", data.curGold, ReadInteger<int32_t>);
    reader.Field("bestScore", data.bestScore, ReadDouble);
    reader.Field("bestIndex", data.bestIndex, ReadInteger<int32_t>);
    reader.Field("purchaseInfo", data.purchaseInfo, ListReader<PurchaseInfo>(ReadPurchase));
    reader.Field("lastDailyBonus", data.lastDailyBonus, ReadInteger<int64_t>);
    reader.Field("lastPlay", data.lastPlay, ReadInteger<int64_t>);
    reader.Field("playCount", data.playCount, ReadInteger<int32_t>);
    reader.Field("continuePlayCount", data.continuePlayCount, ReadInteger<int32_t>);
    reader.Field("continueDay", data.continueDay, ReadInteger<int32_t>);
    reader.Field("rewardInfos", data.rewardInfos, ListReader<RewardInfo>(ReadReward));
    if (!reader.ok()) return std::nullopt;
    return data;
}

}  // namespace pimoly
