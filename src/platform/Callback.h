/*
 * Stores one callable inside the object and reaches it through a table of three functions made for
 * its type, so the class itself needs no template parameter. ops_ alone tells whether storage_
 * holds a live object: construction sets it, a move hands it to the target and Reset clears it.
 * Copying is deleted, so a stored callable has one owner, which destroys it.
 */
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

// A callable with no arguments, kept in place: its captures (up to kCapacity bytes) never reach the heap,
// where std::function puts anything larger than two pointers or not trivially copyable. A capture that
// does not fit is a compile error.
class Callback {
  public:
    static constexpr std::size_t kCapacity = 64;

    Callback() = default;
    Callback(std::nullptr_t) {}
    template <class F, class D = std::decay_t<F>,
              std::enable_if_t<!std::is_same_v<D, Callback> && std::is_invocable_v<D&>, int> = 0>
    Callback(F&& f) {
        static_assert(sizeof(D) <= kCapacity && alignof(D) <= alignof(std::max_align_t),
                      "the callback's captures do not fit");
        // Moves run inside noexcept functions, where a throwing move would end the program.
        static_assert(std::is_nothrow_move_constructible_v<D>);
        ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
        ops_ = &kOps<D>;
    }
    Callback(Callback&& other) noexcept { MoveFrom(other); }
    Callback& operator=(Callback&& other) noexcept {
        if (this != &other) {
            // MoveFrom builds in the same storage without clearing it, so the old callable has to
            // be destroyed first.
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    Callback& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;
    ~Callback() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // The callable stays stored and can be called again. Requires a non-empty Callback, as ops_ is
    // not checked.
    void operator()() { ops_->call(storage_); }

  private:
    struct Ops {
        void (*call)(void*);
        // Also destroys the source object, which is why MoveFrom then nulls the other side's ops_.
        void (*move)(void* from, void* to) noexcept;
        void (*destroy)(void*) noexcept;
    };
    template <class D>
    static constexpr Ops kOps = {
        [](void* f) { (*static_cast<D*>(f))(); },
        [](void* from, void* to) noexcept {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* f) noexcept { static_cast<D*>(f)->~D(); },
    };

    void MoveFrom(Callback& other) noexcept {
        if (!other.ops_) return;
        other.ops_->move(other.storage_, storage_);
        ops_ = std::exchange(other.ops_, nullptr);
    }
    void Reset() noexcept {
        // ops_ is already null when the destructor runs, so a repeated Reset does nothing.
        if (ops_) std::exchange(ops_, nullptr)->destroy(storage_);
    }

    alignas(std::max_align_t) unsigned char storage_[kCapacity];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
