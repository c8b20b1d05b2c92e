#pragma once

// Figures of this process for measurement runs, read from the kernel; header only, so the benchmark's
// reference program reports them the same way without linking the engine.

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace engine::process {

// User and system CPU time of the whole process (all threads), in seconds.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds since the process started (the kernel's start time, in clock ticks: about 10 ms steps), or a
// negative value where /proc cannot tell.
inline double SecondsSinceStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1.0;
    // The command name may hold spaces; the fields after its closing parenthesis are plain.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // After the name: state is field 3, start time field 22.
    for (int i = 3; i < 22 && fields >> field;) ++i;
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return -1.0;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double boot = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    return boot - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The resident set's high-water mark, in MiB.
inline double PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Counts frames and CPU for a measurement run: from the first frame, and from a mark (the stretch being
// measured, e.g. a run after the menu).
class FrameStats {
  public:
    void FramePresented() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (frames_ == 0) {
            firstFrameSeconds_ = SecondsSinceStart();
        } else if (!marked_) {
            const double gap = Seconds(now) - Seconds(lastPresent_);
            if (gap > longestStartFrame_) longestStartFrame_ = gap;
        }
        lastPresent_ = now;
        ++frames_;
        if (marked_) ++markedFrames_;
    }
    void Mark() {
        if (marked_) return;
        marked_ = true;
        markCpu_ = CpuSeconds();
        clock_gettime(CLOCK_MONOTONIC, &markWall_);
    }
    bool marked() const { return marked_; }
    long long frames() const { return frames_; }
    long long markedFrames() const { return markedFrames_; }

    // One line for the benchmark script: frames, first frame, CPU and wall time of the marked stretch.
    std::string Line() const {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double cpu = CpuSeconds();
        const double wall = marked_ ? static_cast<double>(now.tv_sec - markWall_.tv_sec) +
                                          static_cast<double>(now.tv_nsec - markWall_.tv_nsec) * 1e-9
                                    : 0.0;
        char text[320];
        std::snprintf(
            text, sizeof text,
            "stats: frames=%lld first_frame_ms=%.0f cpu_ms=%.0f measured_frames=%lld "
            "measured_cpu_ms=%.1f measured_wall_ms=%.1f peak_rss_mib=%.1f longest_start_frame_ms=%.1f",
            frames_, firstFrameSeconds_ * 1000.0, cpu * 1000.0, markedFrames_,
            marked_ ? (cpu - markCpu_) * 1000.0 : 0.0, wall * 1000.0, PeakRssMiB(),
            longestStartFrame_ * 1000.0);
        return text;
    }

  private:
    static double Seconds(const timespec& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    long long frames_ = 0;
    long long markedFrames_ = 0;
    double firstFrameSeconds_ = -1.0;
    bool marked_ = false;
    double markCpu_ = 0.0;
    timespec markWall_{};
    timespec lastPresent_{};
    // The longest gap between two presented frames before the mark: the splash, the logo and the menu.
    double longestStartFrame_ = 0.0;
};

}  // namespace engine::process
