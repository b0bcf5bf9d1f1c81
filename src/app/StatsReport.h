#pragma once
// `--stats`: what the frames cost, written to stderr at exit (and every 5 s with `--stats=live`):
// frames, frames a second, process CPU time a frame (every thread, the GL driver's included), the
// main thread's time by phase, peak resident memory, and how long the start took to the first
// frame shown. docs/performance.md explains the figures.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/Options.h"
#include "platform/FrameStats.h"

namespace vel {
class Engine;
}

namespace app {

class StatsReport {
public:
    /// `what` names the run in the report ("window 1280x720, opengl, vsync" or "headless").
    StatsReport(vel::Engine& engine, StatsMode mode, std::ostream& out, std::string what);
    ~StatsReport();
    StatsReport(const StatsReport&) = delete;
    StatsReport& operator=(const StatsReport&) = delete;

    bool on() const { return mode_ != StatsMode::Off; }
    /// After each frame is shown (or, headless, run); the first call marks the end of the start.
    void frameDone();
    /// Writes the figures of the frames since the last interval (or the first frame) and starts a
    /// new one: a script's `stats` command, naming its line.
    void interval(int scriptLine);
    /// Writes the summary of every frame since the first; the destructor does it when not yet done.
    void finish();

    /// Seconds since the process started (from the kernel's start time of the process).
    static double sinceProcessStart();
    /// Process CPU time in seconds, all threads.
    static double processCpu();
    /// Peak resident memory in bytes.
    static uint64_t peakResident();

private:
    struct Mark {
        double wall = 0, cpu = 0;
        uint64_t frames = 0;
        uint64_t rasterised = 0;
        vel::FrameStats phases;
    };
    Mark mark() const;
    void write(const char* label, const Mark& from, const Mark& to);

    vel::Engine& engine_;
    StatsMode mode_;
    std::ostream& out_;
    std::string what_;
    vel::FrameStats stats_;
    double startup_ = -1;  // seconds from the process start to the first frame shown
    Mark first_, lastLive_, lastInterval_;
    bool finished_ = false;
};

}  // namespace app
