#include "app/FramePacer.h"

namespace app {

namespace {
// A vsync at 60 Hz (59.94 included) keeps the beat; a display up to this fast counts as 60 Hz.
constexpr int kMaxPacingHz = 61;
// A frame shorter than this share of the beat did not wait for a 60 Hz display.
constexpr double kFastShare = 0.85;
}  // namespace

FramePacer::FramePacer(std::function<double()> clock, std::function<void(double)> sleep, bool vsync, int refreshHz)
    : clock_(std::move(clock)), sleep_(std::move(sleep)), displayPaces_(vsync && refreshHz > 0 && refreshHz <= kMaxPacingHz) {}

void FramePacer::wait(bool presented) {
    double now = clock_();
    if (displayPaces_ && presented) {
        // Believed until frames keep coming faster than a 60 Hz display could show them.
        fastFrames_ = (last_ >= 0 && now - last_ < kPeriod * kFastShare) ? fastFrames_ + 1 : 0;
        last_ = now;
        if (fastFrames_ < kDoubtFrames) return;
        displayPaces_ = false;
    }
    // next_: when the frame about to start may start. The first frame, or one far behind (a slow
    // frame, a stall), starts the beat afresh rather than rushing to catch up.
    if (next_ < 0 || now > next_ + kPeriod) next_ = now;
    if (now < next_) sleep_(next_ - now);
    next_ += kPeriod;
}

}  // namespace app
