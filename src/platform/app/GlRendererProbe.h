#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace engine {

// Asks for the GL renderer's name (GL_RENDERER) in a child process: a GL driver once loaded stays mapped
// (a software rasteriser costs some 50 MB of resident memory), and the child asks while the parent sets
// up the rest.
class GlRendererProbe {
  public:
    GlRendererProbe() = default;
    GlRendererProbe(const GlRendererProbe&) = delete;
    GlRendererProbe& operator=(const GlRendererProbe&) = delete;
    ~GlRendererProbe();

    // Call before SDL and any thread start: the child forks from a single-threaded process.
    void Start();
    bool pending() const { return fd_ >= 0; }
    // The child's answer, waited for; empty when there is no GL or no answer within a few seconds.
    std::string Result();

  private:
    pid_t child_ = -1;
    int fd_ = -1;
};

// The answer of an earlier start kept in the data folder, so that a start need not wait the tenth of a
// second a GL driver takes to load. It holds for the same display only (the environment that picks the
// GL driver); each start probes again beside its frames and keeps the fresh answer for the next one.
class GlRendererMemo {
  public:
    explicit GlRendererMemo(std::string file) : file_(std::move(file)) {}
    // Null when nothing is kept for this display.
    std::optional<std::string> Recall() const;
    void Keep(const std::string& glRenderer) const;
    // The environment the answer depends on.
    static std::string DisplayKey();

  private:
    std::string file_;
};

}  // namespace engine
