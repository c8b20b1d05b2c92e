/*
 * Lets a component's operations be called by a text name, with one handler signature whatever the
 * member function takes. A class lists its member functions as entries, For copies them into a
 * table, and a caller finds a handler by name and runs it on a component.
 */
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Component;

// The optional argument of a message sent by name.
using MessageArg = std::variant<std::monostate, bool, int, float, std::string>;

// A per-class table of the operations that can be reached by name: messages and delayed calls.
class MessageTable {
  public:
    using Handler = std::function<void(Component&, const MessageArg&)>;

    template <class T>
    struct Entry {
        Entry(const char* n, void (T::*f)()) : name(n) {
            handler = [f](Component& c, const MessageArg&) { (static_cast<T&>(c).*f)(); };
        }
        // The cast is unchecked, so a handler may only be given a component that really is a T.
        Entry(const char* n, void (T::*f)(const MessageArg&)) : name(n) {
            handler = [f](Component& c, const MessageArg& a) { (static_cast<T&>(c).*f)(a); };
        }
        const char* name;
        Handler handler;
    };

    MessageTable() = default;

    template <class T>
    static MessageTable For(std::initializer_list<Entry<T>> entries) {
        MessageTable table;
        for (const auto& e : entries) table.entries_.push_back({e.name, e.handler});
        return table;
    }

    // First match in listed order wins; null when absent. The pointer lives only as long as the
    // table.
    const Handler* Find(std::string_view name) const {
        for (const auto& e : entries_) {
            if (e.name == name) return &e.handler;
        }
        return nullptr;
    }

    static const MessageTable& Empty() {
        static const MessageTable empty;
        return empty;
    }

  private:
    struct Named {
        std::string name;
        Handler handler;
    };
    std::vector<Named> entries_;
};

}  // namespace engine
