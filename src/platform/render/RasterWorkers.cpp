/*
 * Rasterises pictures on a few background threads, with a fallback to the thread that needs the
 * result. Start queues a job and returns it; a worker or Take then claims it through RunIfQueued,
 * whichever comes first. Each job guards its own state with its own mutex, apart from the pool's
 * mutex over the queue.
 */
#include "platform/render/RasterWorkers.h"

#include <algorithm>
#include <deque>
#include <thread>

namespace engine {

bool RasterJob::ready() const {
    std::lock_guard lock(mutex_);
    return state_ == State::kDone;
}

// The move from kQueued to kRunning under the lock is the claim, so one caller alone rasterises.
// The work itself runs unlocked, so ready() doesn't block meanwhile.
bool RasterJob::RunIfQueued() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::kQueued) return false;
        state_ = State::kRunning;
    }
    SurfacePtr pixels = (*sources_)[static_cast<size_t>(source_)].Rasterise(size_.w, size_.h);
    {
        std::lock_guard lock(mutex_);
        pixels_ = std::move(pixels);
        state_ = State::kDone;
    }
    done_.notify_all();
    return true;
}

SurfacePtr RasterJob::Take() {
    RunIfQueued();
    std::unique_lock lock(mutex_);
    // kTaken also ends the wait, so a second call returns instead of hanging.
    done_.wait(lock, [this] { return state_ == State::kDone || state_ == State::kTaken; });
    state_ = State::kTaken;
    return std::move(pixels_);
}

namespace {

class Pool {
  public:
    static Pool& Get() {
        static Pool pool;
        return pool;
    }

    void Push(std::shared_ptr<RasterJob> job) {
        {
            std::lock_guard lock(mutex_);
            if (threads_.empty()) {
                for (int i = 0; i < RasterWorkers::ThreadCount(); ++i)
                    threads_.emplace_back([this] { Work(); });
            }
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            // Dropped jobs stay kQueued, so an owner's Take still rasterises them.
            queue_.clear();
        }
        wake_.notify_all();
        // Joined without the lock, which the workers need in order to wake and see stopped_.
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        // Started again by the next job (a test's next application).
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }

    ~Pool() { Stop(); }

  private:
    void Work() {
        for (;;) {
            std::shared_ptr<RasterJob> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
                if (stopped_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // A job whose owner has let it go is not worth the time.
            if (job.use_count() > 1) job->RunIfQueued();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<RasterJob>> queue_;
    std::vector<std::thread> threads_;
    bool stopped_ = false;
};

}  // namespace

std::shared_ptr<RasterJob> RasterWorkers::Start(std::shared_ptr<const std::vector<ImageSource>> sources,
                                                int source, PixelSize size) {
    auto job = std::make_shared<RasterJob>(std::move(sources), source, size);
    // The queue gets its own reference; once a worker has popped the job, a count of 1 means the
    // caller dropped it.
    Pool::Get().Push(job);
    return job;
}

void RasterWorkers::Stop() {
    Pool::Get().Stop();
}

int RasterWorkers::ThreadCount() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // 2 cores give 1 thread, 4 or more give 3; an unknown count (0) gives 1.
    return std::clamp(cores - 1, 1, 3);
}

}  // namespace engine
