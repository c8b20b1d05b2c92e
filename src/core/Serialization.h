#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pimoly {

// JSON wrappers: a list, a table or a bit array carried as one JSON object.
//
// Reading never throws. Text that does not parse, a document that is not an object, or a field of the wrong
// type gives no value at all; a missing field keeps its construction value (empty), as the save record
// reader does. Keys that the wrapper does not know are ignored.
namespace serialization_detail {

// Element types may bring their JSON conversion for either the plain or the key-ordered document type.
template <class T>
nlohmann::ordered_json ToJsonValue(const T& value) {
    if constexpr (std::is_constructible_v<nlohmann::ordered_json, const T&>) {
        return nlohmann::ordered_json(value);
    } else {
        return nlohmann::ordered_json(nlohmann::json(value));
    }
}

std::string Dump(const nlohmann::ordered_json& document);

// The document as an object, or nothing when the text does not parse as one.
std::optional<nlohmann::ordered_json> ParseObject(std::string_view text);

// Reads object[key] as a list into out. True when the key is missing (out stays as it is) or it holds a
// list whose elements all read as T.
template <class T>
bool ReadList(const nlohmann::ordered_json& object, const char* key, std::vector<T>& out) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_array()) return false;
    try {
        std::vector<T> list;
        list.reserve(it->size());
        for (const auto& element : *it) list.push_back(element.template get<T>());
        out = std::move(list);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

template <class T>
nlohmann::ordered_json WriteList(const std::vector<T>& list) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& element : list) array.push_back(ToJsonValue(element));
    return array;
}

}  // namespace serialization_detail

template <class... Ts>
class Serialization;

// A list, written as {"games":[...]}.
template <class T>
class Serialization<T> {
  public:
    Serialization() = default;
    explicit Serialization(std::vector<T> list) : games(std::move(list)) {}

    const std::vector<T>& ToList() const { return games; }

    std::string ToJson() const {
        nlohmann::ordered_json document;
        document["games"] = serialization_detail::WriteList(games);
        return serialization_detail::Dump(document);
    }

    static std::optional<Serialization> FromJson(std::string_view text) {
        const auto document = serialization_detail::ParseObject(text);
        if (!document) return std::nullopt;
        Serialization result;
        if (!serialization_detail::ReadList(*document, "games", result.games)) return std::nullopt;
        return result;
    }

    std::vector<T> games;
};

// A table, written as two lists of the same length: {"keys":[...],"values":[...]}, pair by pair in the
// table's order.
template <class K, class V>
class Serialization<K, V> {
  public:
    // Enumerates its pairs in the order they were added, so what is written follows the order the table
    // was built in.
    using Table = nlohmann::ordered_map<K, V>;

    Serialization() = default;
    explicit Serialization(Table table) : target(std::move(table)) {}

    const Table& ToDictionary() const { return target; }

    std::string ToJson() const {
        auto keys = nlohmann::ordered_json::array();
        auto values = nlohmann::ordered_json::array();
        for (const auto& [key, value] : target) {
            keys.push_back(serialization_detail::ToJsonValue(key));
            values.push_back(serialization_detail::ToJsonValue(value));
        }
        nlohmann::ordered_json document;
        document["keys"] = std::move(keys);
        document["values"] = std::move(values);
        return serialization_detail::Dump(document);
    }

    // Lists of different lengths pair up as far as the shorter one goes. A key that appears twice makes
    // the whole table unreadable rather than letting one pair silently win.
    static std::optional<Serialization> FromJson(std::string_view text) {
        const auto document = serialization_detail::ParseObject(text);
        if (!document) return std::nullopt;
        std::vector<K> keys;
        std::vector<V> values;
        if (!serialization_detail::ReadList(*document, "keys", keys)) return std::nullopt;
        if (!serialization_detail::ReadList(*document, "values", values)) return std::nullopt;
        const std::size_t count = std::min(keys.size(), values.size());
        Serialization result;
        result.target.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!result.target.emplace(std::move(keys[i]), std::move(values[i])).second) return std::nullopt;
        }
        return result;
    }

  private:
    Table target;
};

// A bit array, written as {"flags":"..."}: one character per bit, "1" set and "0" clear, highest bit
// first, so the last character is bit 0.
class SerializationBitArray {
  public:
    using BitArray = std::vector<bool>;

    SerializationBitArray() = default;
    explicit SerializationBitArray(BitArray bits) : target(std::move(bits)) {}

    const BitArray& ToBitArray() const { return target; }

    std::string ToJson() const;
    // The array is as long as the text; only "1" sets a bit.
    static std::optional<SerializationBitArray> FromJson(std::string_view text);

  private:
    BitArray target;
};

}  // namespace pimoly
