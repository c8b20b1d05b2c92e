#include "persistence/SaveData.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace pimoly {

namespace {

using Json = nlohmann::ordered_json;

template <class T>
std::string Text(T value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else {
        return Json(value).dump();
    }
}

// What a JSON value is, for the reasons given on stderr; never the value itself, which may be long text.
std::string Kind(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        default:
            return "a value";
    }
}

template <class T>
std::string OutsideRange(const Json& value, const SaveField<T>& field) {
    return value.dump() + " is outside " + Text(field.min) + ".." + Text(field.max) + ", so it is " +
           Text(field.fallback);
}

template <class T>
std::string WrongKind(const Json& value, const char* expected, const SaveField<T>& field) {
    return Kind(value) + " where " + expected + " belongs, so it is " + Text(field.fallback);
}

// Each Take returns why the value was not taken, or nothing when out holds it.

// Integers may arrive in any number form (7, 7.0, 7e0); a fraction is refused rather than rounded.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) std::string
    Take(const Json& value, const SaveField<T>& field, T& out) {
    int64_t n = 0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return OutsideRange(value, field);
        n = static_cast<int64_t>(u);
    } else if (value.is_number_integer()) {
        n = value.get<int64_t>();
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) {
            return value.dump() + " is not a whole number, so it is " + Text(field.fallback);
        }
        // -2^63 is exact in a double, and so is 2^63, the first value past the top.
        constexpr double kLow = static_cast<double>(std::numeric_limits<int64_t>::min());
        if (d < kLow || d >= -kLow) return OutsideRange(value, field);
        n = static_cast<int64_t>(d);
    } else {
        return WrongKind(value, "a number", field);
    }
    if (n < field.min || n > field.max) return OutsideRange(value, field);
    out = static_cast<T>(n);
    return {};
}

std::string Take(const Json& value, const SaveField<double>& field, double& out) {
    if (!value.is_number()) return WrongKind(value, "a number", field);
    const double d = value.get<double>();
    // A literal too large for a double parses as infinity.
    if (!std::isfinite(d)) return value.dump() + " is not a finite number, so it is " + Text(field.fallback);
    if (!field.Contains(d)) return OutsideRange(value, field);
    out = d;
    return {};
}

std::string Take(const Json& value, const SaveField<bool>& field, bool& out) {
    if (!value.is_boolean()) return WrongKind(value, "true or false", field);
    out = value.get<bool>();
    return {};
}

std::string TakeText(const Json& value, std::string& out) {
    if (!value.is_string()) return Kind(value) + " where a text belongs, so it is \"\"";
    out = value.get<std::string>();
    return {};
}

// Reads the known keys of one object: a missing key leaves its field alone, and so does a value that is
// not taken, which is reported with the reason.
class FieldReader {
  public:
    using Complain = std::function<void(std::string_view key, const std::string& why)>;

    FieldReader(const Json& object, Complain complain) : object_(object), complain_(std::move(complain)) {}

    template <class T>
    void Field(const SaveField<T>& field, T& out) {
        if (const Json* value = Find(field.key)) Report(field.key, Take(*value, field, out));
    }
    void TextField(std::string_view key, std::string& out) {
        if (const Json* value = Find(key)) Report(key, TakeText(*value, out));
    }
    const Json* Find(std::string_view key) const {
        const auto it = object_.find(std::string(key));
        return it == object_.end() ? nullptr : &*it;
    }
    void Report(std::string_view key, const std::string& why) {
        if (!why.empty()) complain_(key, why);
    }

  private:
    const Json& object_;
    Complain complain_;
};

void ReadPurchase(FieldReader& reader, PurchaseInfo& out) {
    reader.TextField("name", out.name);
    reader.Field(SaveFields::isPurchase, out.isPurchase);
}

void ReadReward(FieldReader& reader, RewardInfo& out) {
    reader.TextField("name", out.name);
    reader.Field(SaveFields::isRewardState, out.isRewardState);
}

// null stands for an absent list, and so does anything that is not a list of objects. A field of an entry
// that is not taken keeps its construction value; a long list of such entries is reported once, by its
// first fault and the number of entries at fault.
template <class T, class ReadEntry>
void ReadList(FieldReader& document, std::string_view key, std::optional<std::vector<T>>& out,
              ReadEntry readEntry) {
    const Json* value = document.Find(key);
    if (!value) return;
    out.reset();
    if (value->is_null()) return;
    if (!value->is_array()) {
        document.Report(key, Kind(*value) + " where a list belongs, so there is none");
        return;
    }
    std::vector<T> list;
    list.reserve(value->size());
    std::string firstKey;
    std::string firstWhy;
    size_t faultyEntries = 0;
    for (const Json& element : *value) {
        const std::string entryKey = std::string(key) + "[" + std::to_string(list.size()) + "]";
        if (!element.is_object()) {
            document.Report(entryKey, Kind(element) + " where an entry belongs, so there is no list");
            return;
        }
        bool faulty = false;
        FieldReader entry(element, [&](std::string_view field, const std::string& why) {
            if (firstWhy.empty()) {
                firstKey = entryKey + "." + std::string(field);
                firstWhy = why;
            }
            faulty = true;
        });
        T item;
        readEntry(entry, item);
        faultyEntries += faulty ? 1 : 0;
        list.push_back(std::move(item));
    }
    if (faultyEntries > 1) firstWhy += " (" + std::to_string(faultyEntries) + " entries have such faults)";
    document.Report(firstKey, firstWhy);
    out = std::move(list);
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

std::optional<SaveData> SaveData::FromJson(std::string_view text, const Complaint& complain) {
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;

    SaveData data;
    FieldReader reader(document, [&complain](std::string_view key, const std::string& why) {
        if (complain) complain(key, why);
    });
    reader.Field(SaveFields::skinType, data.skinType);
    reader.Field(SaveFields::isSoundBGMPlay, data.isSoundBGMPlay);
    reader.Field(SaveFields::isSoundEffectPlay, data.isSoundEffectPlay);
    reader.Field(SaveFields::curGold, data.curGold);
    reader.Field(SaveFields::bestScore, data.bestScore);
    reader.Field(SaveFields::bestIndex, data.bestIndex);
    ReadList<PurchaseInfo>(reader, "purchaseInfo", data.purchaseInfo, ReadPurchase);
    reader.Field(SaveFields::lastDailyBonus, data.lastDailyBonus);
    reader.Field(SaveFields::lastPlay, data.lastPlay);
    reader.Field(SaveFields::playCount, data.playCount);
    reader.Field(SaveFields::continuePlayCount, data.continuePlayCount);
    reader.Field(SaveFields::continueDay, data.continueDay);
    ReadList<RewardInfo>(reader, "rewardInfos", data.rewardInfos, ReadReward);
    return data;
}

}  // namespace pimoly
