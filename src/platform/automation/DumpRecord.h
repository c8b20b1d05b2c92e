#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/Services.h"
#include "platform/automation/Automation.h"

namespace engine {

// What a dump key reports as happened since the previous dump (achievement reports, analytics events).
// Where dumps read it (Automation::keepsRecords) every entry stays until the dump takes it; anywhere
// else only the latest kUnreadLimit do, so a long session that nothing dumps does not grow with every
// coin.
template <class T>
class DumpRecord {
  public:
    static constexpr size_t kUnreadLimit = 256;

    void Add(T entry) {
        if (!KeepsAll() && entries_.size() >= kUnreadLimit) entries_.erase(entries_.begin());
        entries_.push_back(std::move(entry));
    }
    const std::vector<T>& entries() const { return entries_; }
    // The room stays for the next entries.
    void Clear() { entries_.clear(); }
    void Reserve(size_t count) { entries_.reserve(count); }

  private:
    static bool KeepsAll() {
        const Automation* automation = Services::automation();
        return automation && automation->keepsRecords();
    }

    std::vector<T> entries_;
};

}  // namespace engine
