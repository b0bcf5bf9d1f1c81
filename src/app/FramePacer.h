#pragma once
// Holds the window to at most 60 frames a second on any display. The game's per-frame behaviours
// are tuned to 60, so a 144 Hz display must not run them faster. A display whose vsync holds
// presents at 60 Hz or less paces the loop itself; otherwise (no vsync, a faster display, a vsync
// that does not wait, as under Xvfb) the pacer sleeps to a steady 1/60 s beat.
#include <functional>

namespace app {

class FramePacer {
public:
    static constexpr double kPeriod = 1.0 / 60.0;
    /// Frames in a row that must come faster than the beat before a claimed vsync is not believed.
    static constexpr int kDoubtFrames = 30;

    /// `clock` reads seconds; `sleep` waits that many seconds. `vsync`: presenting waits for the
    /// display; `refreshHz`: the display's rate, 0 when unknown.
    FramePacer(std::function<double()> clock, std::function<void(double)> sleep, bool vsync, int refreshHz);

    /// Once a frame, after presenting: waits out what is left of the frame's 1/60 s. A frame that
    /// presented nothing (it looked like the last) had no vsync wait, so it is always paced.
    void wait(bool presented = true);
    /// Whether the display's vsync is left to pace the loop (no sleeping).
    bool displayPaces() const { return displayPaces_; }

private:
    std::function<double()> clock_;
    std::function<void(double)> sleep_;
    bool displayPaces_;
    double next_ = -1;  // when the next frame may start
    double last_ = -1;  // when wait() was last called, while the display paces
    int fastFrames_ = 0;
};

}  // namespace app
