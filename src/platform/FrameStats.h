#pragma once
// Where the frames' time goes, for `--stats`: seconds of the main thread summed per phase. Timing
// reads a steady clock and is never fed back into the game, so runs repeat exactly with or without it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vel {

enum class FramePhase {
    Input,       // service reports, window events and the pointer phase
    Behaviours,  // start, fixed-step and frame hooks, delayed calls
    Physics,     // physics steps with their contact reports
    Animation,   // animators
    DrawList,    // building the frame's draw list
    Paint,       // turning it into pixels
    Present,     // handing the frame to the display (a vsync wait included)
    Other,       // end of frame: destroys, scene loads, the store's write
    Count
};

/// The phase's name as the report writes it ("draw-list").
const char* phaseName(FramePhase p);

class FrameStats {
public:
    static constexpr int kPhases = static_cast<int>(FramePhase::Count);

    /// Seconds on a steady clock; for measuring only.
    static double now();

    void add(FramePhase p, double seconds) { seconds_[static_cast<std::size_t>(p)] += seconds; }
    double seconds(FramePhase p) const { return seconds_[static_cast<std::size_t>(p)]; }
    void countFrame() { ++frames_; }
    uint64_t frames() const { return frames_; }

private:
    std::array<double, kPhases> seconds_{};
    uint64_t frames_ = 0;
};

/// Adds the time from its making to its end to a phase; does nothing without stats.
class PhaseTimer {
public:
    PhaseTimer(FrameStats* stats, FramePhase phase) : stats_(stats), phase_(phase), start_(stats ? FrameStats::now() : 0) {}
    ~PhaseTimer() {
        if (stats_) stats_->add(phase_, FrameStats::now() - start_);
    }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    FrameStats* stats_;
    FramePhase phase_;
    double start_;
};

}  // namespace vel
