#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "platform/Coroutine.h"

namespace engine {

class Component;
class OverSeconds;
class Time;

// What a suspended timed sequence waits for before the scheduler resumes it.
enum class WaitKind : uint8_t { None, Frame, ScaledSeconds, RealSeconds, Condition, Child, Progress };

// The clock a timed step follows: scaled game time (slowed down, frozen at time scale 0) or real time.
enum class TimeStream : uint8_t { Scaled, Real };

// The return type of a timed sequence: a coroutine that the frame loop advances.
//   Sequence Blink() { for (;;) { Toggle(); co_await WaitForSeconds(0.5f); } }
// It does nothing until a component starts it (Component::StartSequence); then it runs at once up to its
// first wait, and the scheduler resumes it on the main thread in later frames.
class Sequence {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        FinalAwaiter() noexcept {}
        bool await_ready() const noexcept { return false; }
        // A finished child hands control straight back to the sequence that awaited it.
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        promise_type() {}  // user-declared: g++ 12 would otherwise build the promise from the arguments
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Nothing in the game throws for control flow; an escaped exception is a bug.
        void unhandled_exception() noexcept { std::terminate(); }
        // Frames come from a pool of freed frames, so that starting a sequence in a steady frame does not
        // allocate once a sequence of that size has run before.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        WaitKind wait = WaitKind::None;
        double until = 0.0;
        int64_t frameSet = 0;
        std::function<bool()> condition;
        bool conditionWanted = true;
        Handle parent;
        Handle child;
        const Time* time = nullptr;
        OverSeconds* progress = nullptr;  // lives in the awaiting frame while it waits
    };

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, nullptr);
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, nullptr); }

    // Awaiting a sequence runs it as a child; the parent continues when the child ends.
    class ChildAwaiter {
      public:
        explicit ChildAwaiter(Handle child) : child_(child) {}
        ChildAwaiter(ChildAwaiter&& o) noexcept : child_(std::exchange(o.child_, nullptr)) {}
        ChildAwaiter(const ChildAwaiter&) = delete;
        ~ChildAwaiter() {
            if (child_) child_.destroy();
        }
        bool await_ready() const noexcept { return !child_; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}

      private:
        Handle child_;
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter(Release()); }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = nullptr;
    }
    Handle handle_;
};

// Awaitables. Each is a class with a constructor (g++ 12 mishandles awaited temporary aggregates).
class WaitForSeconds {
  public:
    explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}

  private:
    float seconds_;
};

class WaitForSecondsRealtime {
  public:
    explicit WaitForSecondsRealtime(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}

  private:
    float seconds_;
};

class NextFrame {
  public:
    NextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the first frame (after the current one) at which the condition holds.
class WaitUntil {
  public:
    explicit WaitUntil(std::function<bool()> condition, bool wanted = true)
        : condition_(std::move(condition)), wanted_(wanted) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept;
    void await_resume() const noexcept {}

  private:
    std::function<bool()> condition_;
    bool wanted_;
};

// Resumes in the first frame at which the condition no longer holds.
class WaitWhile : public WaitUntil {
  public:
    explicit WaitWhile(std::function<bool()> condition) : WaitUntil(std::move(condition), false) {}
};

// Calls step with the progress 0..1 once a frame over `seconds` of a time stream, beginning in the frame
// it is awaited in: each frame adds that frame's time of the stream and passes elapsed / seconds. The call
// at which the time is used up passes exactly 1, and the sequence goes on right after it, in that frame. A
// duration of 0 or less calls step(1) once, at once. At time scale 0 the scaled stream calls step every
// frame with the same progress. Stopping the sequence (its owner deactivated too) ends the calls; a step
// that stops its own sequence ends it there.
//   co_await OverSeconds(0.3f, TimeStream::Real, [this](float t) { SetY(offsetY * curve.Evaluate(t)); });
class OverSeconds {
  public:
    OverSeconds(float seconds, TimeStream stream, std::function<void(float)> step)
        : step_(std::move(step)), seconds_(seconds), stream_(stream) {}
    bool await_ready() const noexcept { return false; }
    // False when the first step already used the time up.
    bool await_suspend(Sequence::Handle h) noexcept;
    void await_resume() const noexcept {}

    // One frame's step; true once the time is used up.
    bool Advance(const Time& time);

  private:
    std::function<void(float)> step_;
    float seconds_;
    // Summed in float, frame by frame, as the loops it replaces summed it: the same frames end it.
    float elapsed_ = 0.0f;
    TimeStream stream_;
};

// Identifies one started sequence; 0 is "none".
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

// A started sequence's name, for stopping it by name: a string literal, kept by pointer, so that starting a
// named sequence never copies the name.
class SequenceName {
  public:
    constexpr SequenceName() = default;
    template <std::size_t N>
    constexpr SequenceName(const char (&literal)[N]) : text_(literal, N - 1) {}
    constexpr std::string_view view() const { return text_; }

  private:
    std::string_view text_;
};

// Runs the started sequences of every component, in the order they were started.
class SequenceScheduler {
  public:
    explicit SequenceScheduler(const Time& time) : time_(time) {}
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // Runs the sequence up to its first wait. A sequence that ends at once gets no handle.
    SequenceHandle Start(Component* owner, Sequence sequence, SequenceName name = {});
    void Stop(SequenceHandle handle);
    void StopNamed(const Component* owner, std::string_view name);
    void StopAllOf(const Component* owner);
    void StopAll();
    bool IsRunning(SequenceHandle handle) const;
    size_t RunningCount() const;

    // Resumes every sequence whose wait is over. Sequences started meanwhile wait for the next frame.
    void ResumeReady();

  private:
    struct Entry {
        Sequence::Handle root;
        Component* owner = nullptr;
        std::string_view name;
        uint64_t id = 0;
        bool stopped = false;
        bool running = false;
    };
    bool Ready(const Sequence::promise_type& leaf) const;
    void Collect();

    const Time& time_;
    std::vector<Entry> entries_;
    std::vector<Sequence::Handle> dead_;
    uint64_t nextId_ = 1;
    size_t stoppedCount_ = 0;
    int resumeDepth_ = 0;
};

}  // namespace engine
