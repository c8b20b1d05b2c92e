#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/render/ImageSource.h"
#include "platform/render/SdlHandles.h"

namespace engine {

// One picture being rasterised away from the main thread. Whoever takes it first gets it: a worker
// rasterises it, or the main thread does so itself when it cannot wait for a worker to come to it.
class RasterJob {
  public:
    RasterJob(std::shared_ptr<const std::vector<ImageSource>> sources, int source, PixelSize size)
        : sources_(std::move(sources)), source_(source), size_(size) {}
    RasterJob(const RasterJob&) = delete;
    RasterJob& operator=(const RasterJob&) = delete;

    int source() const { return source_; }
    PixelSize size() const { return size_; }
    bool ready() const;
    // The pixels (null if the picture did not rasterise): waits for a worker already on it, or rasterises
    // here when none is. Once only.
    SurfacePtr Take();
    // Rasterises if nobody has yet (a worker's part); false when somebody has.
    bool RunIfQueued();

  private:
    enum class State { kQueued, kRunning, kDone, kTaken };

    std::shared_ptr<const std::vector<ImageSource>> sources_;
    int source_;
    PixelSize size_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::kQueued;
    SurfacePtr pixels_;
};

// A few threads that rasterise vector art for a window, so that a screen full of new pictures is drawn
// over a few frames instead of stalling one. Started on the first job; stopped before SDL shuts down
// (queued jobs are then rasterised by whoever takes them) and started again by the next job.
class RasterWorkers {
  public:
    static std::shared_ptr<RasterJob> Start(std::shared_ptr<const std::vector<ImageSource>> sources,
                                            int source, PixelSize size);
    static void Stop();
    // Threads at most: one core stays with the main thread.
    static int ThreadCount();
};

}  // namespace engine
