#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pimoly {

// A small text-keyed table that keeps its keys in insertion order, as the save file lists them.
template <class V>
class OrderedTable {
  public:
    using Entry = std::pair<std::string, V>;

    const V* Find(std::string_view key) const {
        for (const auto& e : entries_) {
            if (e.first == key) return &e.second;
        }
        return nullptr;
    }
    V* Find(std::string_view key) {
        return const_cast<V*>(static_cast<const OrderedTable&>(*this).Find(key));
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Replaces the value of a key, or adds the key at the end.
    void Set(std::string_view key, V value) {
        if (V* existing = Find(key)) {
            *existing = std::move(value);
        } else {
            entries_.emplace_back(std::string(key), std::move(value));
        }
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const OrderedTable&) const = default;

  private:
    std::vector<Entry> entries_;
};

}  // namespace pimoly
