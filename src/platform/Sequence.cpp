/*
 * Runs coroutines as timed sequences across frames. Start resumes a new one up to its first wait,
 * and each awaitable's await_suspend writes into the promise what it waits for and the frame the
 * wait began in. ResumeReady walks the entries, finds the innermost child with Leaf, asks Ready
 * about its wait and resumes it. Stopping only marks an entry; Collect removes marked entries once
 * resumeDepth_ is back at 0, so none vanishes under a loop or a running coroutine.
 */
#include "platform/Sequence.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "platform/Time.h"

namespace engine {

namespace {
// While a sequence awaits a child, the innermost one holds the wait that counts, so that is the
// one to test and resume.
Sequence::Handle Leaf(Sequence::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

// Freed coroutine frames by size, in steps of kFrameStep bytes; larger frames use the heap directly.
// Frames are kept for reuse, never returned: their number is the most that were alive at once. The
// address sanitizer gets every frame from the heap, so that it still sees a frame used after its end.
constexpr std::size_t kFrameStep = 64;
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kPooledClasses = 0;
#else
constexpr std::size_t kPooledClasses = 64;
#endif

// Written over the freed frame's own memory, so the lists need no storage beyond their heads.
struct FreeFrame {
    FreeFrame* next;
};

struct FramePool {
    std::mutex lock;  // sequences run on the main thread; tests may run worlds on others
    FreeFrame* free[kPooledClasses > 0 ? kPooledClasses : 1] = {};
};

FramePool& Frames() {
    static FramePool* pool = new FramePool;  // outlives every static world
    return *pool;
}

// Rounds up: 64 bytes give class 1, 100 bytes class 2. With 64 classes the largest pooled frame is
// 63 * 64 = 4032 bytes.
std::size_t FrameClass(std::size_t size) {
    return (size + kFrameStep - 1) / kFrameStep;
}
}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    const std::size_t c = FrameClass(size);
    if (c >= kPooledClasses) return ::operator new(size);
    FramePool& pool = Frames();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (FreeFrame* frame = pool.free[c]) {
            pool.free[c] = frame->next;
            return frame;
        }
    }
    // Allocates the full size of the class, not the requested one, so that a later frame of the
    // same class fits: a 100-byte frame takes 128 bytes.
    return ::operator new(c* kFrameStep);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = FrameClass(size);
    if (c >= kPooledClasses) {
        ::operator delete(frame);
        return;
    }
    FramePool& pool = Frames();
    std::lock_guard<std::mutex> hold(pool.lock);
    auto* node = static_cast<FreeFrame*>(frame);
    node->next = pool.free[c];
    pool.free[c] = node;
}

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
    Handle parent = h.promise().parent;
    // The link is cleared before the parent goes on, or Leaf would still walk to the finished
    // child. The child's frame stays until the parent's ChildAwaiter is destroyed. A root has no
    // parent, and the no-op coroutine returns control to the caller of resume().
    if (parent) {
        parent.promise().child = nullptr;
        parent.promise().wait = WaitKind::None;
        return parent;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::ChildAwaiter::await_suspend(Handle parent) noexcept {
    auto& child = child_.promise();
    child.parent = parent;
    child.time = parent.promise().time;
    parent.promise().child = child_;
    parent.promise().wait = WaitKind::Child;
    // Returning the child starts it within the same resume, so it reaches its first wait in the
    // frame it is awaited in.
    return child_;
}

void WaitForSeconds::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::ScaledSeconds;
    // Awaited at time 10 with 0.5 seconds, this gives 10.5, and the first later frame at or past
    // that resumes it. A wait of 0 still lasts until the next frame, because of frameSet.
    p.until = p.time->time() + seconds_;
    p.frameSet = p.time->frameCount();
}

void WaitForSecondsRealtime::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::RealSeconds;
    p.until = p.time->realtimeSinceStartup() + seconds_;
    p.frameSet = p.time->frameCount();
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::Frame;
    p.frameSet = p.time->frameCount();
}

void WaitUntil::await_suspend(Sequence::Handle h) noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::Condition;
    p.condition = std::move(condition_);
    p.conditionWanted = wanted_;
    p.frameSet = p.time->frameCount();
}

bool OverSeconds::await_suspend(Sequence::Handle h) noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::Progress;
    p.progress = this;
    p.frameSet = p.time->frameCount();
    // The first step runs here, and frameSet keeps Ready from taking a second one in this frame.
    // If the time is already used up, returning false lets the coroutine go on without suspending,
    // so the wait is cleared here instead of in ResumeReady.
    if (!Advance(*p.time)) return true;
    p.wait = WaitKind::None;
    p.progress = nullptr;
    return false;
}

bool OverSeconds::Advance(const Time& time) {
    // The negated test also catches NaN, and it keeps the division below away from 0.
    if (!(seconds_ > 0.0f)) {
        if (step_) step_(1.0f);
        return true;
    }
    // With 1 second and frames of 0.25 the steps get 0.25, 0.5, 0.75 and 1, ending in the fourth
    // frame, the awaiting one included.
    elapsed_ += stream_ == TimeStream::Real ? time.unscaledDeltaTime() : time.deltaTime();
    const bool done = elapsed_ >= seconds_;
    if (step_) step_(done ? 1.0f : elapsed_ / seconds_);
    return done;
}

SequenceScheduler::~SequenceScheduler() {
    for (auto& e : entries_) {
        if (e.root) e.root.destroy();
    }
}

SequenceHandle SequenceScheduler::Start(Component* owner, Sequence sequence, SequenceName name) {
    if (!sequence.valid()) return {};
    Sequence::Handle root = sequence.Release();
    root.promise().time = &time_;
    const uint64_t id = nextId_++;
    entries_.push_back(Entry{root, owner, name.view(), id, false, true});
    const size_t index = entries_.size() - 1;
    // The raised depth keeps nested calls from collecting, so index still names this entry after
    // the resume.
    ++resumeDepth_;
    root.resume();
    --resumeDepth_;
    // The vector may have grown while the sequence ran, so look the entry up again.
    Entry& e = entries_[index];
    e.running = false;
    if (root.done() && !e.stopped) {
        e.stopped = true;
        ++stoppedCount_;
    }
    // Read before Collect, which may destroy the root's frame.
    const bool finished = root.done();
    if (resumeDepth_ == 0) Collect();
    return finished ? SequenceHandle{} : SequenceHandle{id};
}

void SequenceScheduler::Stop(SequenceHandle handle) {
    if (!handle) return;
    for (auto& e : entries_) {
        if (e.id == handle.id && !e.stopped) {
            // The count must rise exactly once for each marked entry, as RunningCount and Collect
            // rely on it; hence the test of the flag.
            e.stopped = true;
            ++stoppedCount_;
        }
    }
    if (resumeDepth_ == 0) Collect();
}

void SequenceScheduler::StopNamed(const Component* owner, std::string_view name) {
    for (auto& e : entries_) {
        if (e.owner == owner && !e.stopped && e.name == name) {
            e.stopped = true;
            ++stoppedCount_;
        }
    }
    if (resumeDepth_ == 0) Collect();
}

void SequenceScheduler::StopAllOf(const Component* owner) {
    for (auto& e : entries_) {
        if (e.owner == owner && !e.stopped) {
            e.stopped = true;
            ++stoppedCount_;
        }
    }
    if (resumeDepth_ == 0) Collect();
}

void SequenceScheduler::StopAll() {
    for (auto& e : entries_) {
        if (!e.stopped) {
            e.stopped = true;
            ++stoppedCount_;
        }
    }
    if (resumeDepth_ == 0) Collect();
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.id == handle.id && !e.stopped; });
}

size_t SequenceScheduler::RunningCount() const {
    return entries_.size() - stoppedCount_;
}

bool SequenceScheduler::Ready(const Sequence::promise_type& leaf) const {
    // Nothing resumes in the frame its wait began.
    if (leaf.frameSet >= time_.frameCount()) return false;
    switch (leaf.wait) {
        case WaitKind::None:
        case WaitKind::Frame:
            return true;
        case WaitKind::ScaledSeconds:
            return time_.time() >= leaf.until;
        case WaitKind::RealSeconds:
            return time_.realtimeSinceStartup() >= leaf.until;
        case WaitKind::Condition:
            return static_cast<bool>(leaf.condition()) == leaf.conditionWanted;
        case WaitKind::Progress:
            // Asking also acts: this runs the frame's step, so Ready must not be called twice for
            // one entry in a frame.
            return leaf.progress->Advance(time_);
        case WaitKind::Child:
            return false;
    }
    return false;
}

void SequenceScheduler::ResumeReady() {
    ++resumeDepth_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].stopped) continue;
        Sequence::Handle leaf = Leaf(entries_[i].root);
        auto& p = leaf.promise();
        if (!Ready(p)) continue;
        // A step may have stopped its own sequence.
        if (entries_[i].stopped) continue;
        // Cleared before the resume, not after it: the resumed code may set its next wait in this
        // same promise, and a child that finishes may take its promise with it.
        p.wait = WaitKind::None;
        p.condition = nullptr;
        p.progress = nullptr;
        entries_[i].running = true;
        leaf.resume();
        // Looked up again by index, since the resumed code may have started sequences and moved
        // the vector's storage.
        Entry& e = entries_[i];
        e.running = false;
        if (e.root.done() && !e.stopped) {
            e.stopped = true;
            ++stoppedCount_;
        }
    }
    --resumeDepth_;
    if (resumeDepth_ == 0) Collect();
}

void SequenceScheduler::Collect() {
    // Destroying a frame runs its locals' destructors, which may stop or start other sequences, so the
    // dead entries leave the list before their frames are destroyed.
    ++resumeDepth_;
    while (stoppedCount_ > 0) {
        dead_.clear();
        size_t out = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.stopped && !e.running) {
                dead_.push_back(e.root);
                continue;
            }
            // Closes the gaps in place, which keeps the order of starting.
            if (out != i) entries_[out] = std::move(e);
            ++out;
        }
        // A running entry can't be destroyed yet; if only such entries are marked, stop here
        // rather than loop forever.
        if (dead_.empty()) break;
        stoppedCount_ -= dead_.size();
        entries_.resize(out);
        // Calls made by destructors only mark entries, as the depth is above 0, so dead_ doesn't
        // change during this walk and the outer loop picks up what they stopped. A root takes its
        // awaited children with it through ChildAwaiter.
        for (auto h : dead_) h.destroy();
    }
    dead_.clear();
    --resumeDepth_;
}

}  // namespace engine
