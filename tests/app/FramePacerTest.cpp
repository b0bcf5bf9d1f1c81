// The window's beat: at most 60 frames a second whatever the display, no sleeping where a 60 Hz
// vsync already holds it, and a vsync that does not wait is found out.
#include "app/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace app {
namespace {

// A frame loop on a made-up clock: each frame works `work` seconds, then presents, which on a
// display whose vsync holds waits for its next refresh; then the pacer has its say.
struct Display {
    int hz = 0;                 // the rate the display reports; 0: unknown
    bool claimsVsync = false;   // the renderer says presenting waits
    bool presentWaits = false;  // and it really does
    double now = 0, slept = 0;

    struct Run {
        double rate;
        bool displayPaced;
    };
    // The rate is that of the last `frames` frames, after a second of settling.
    Run run(double work, int frames) {
        FramePacer pacer([this] { return now; }, [this](double s) { now += s, slept += s; }, claimsVsync, hz);
        double start = 0;
        for (int i = -60; i < frames; ++i) {
            if (i == 0) start = now;
            now += work;
            if (presentWaits) now = std::ceil(now * hz - 1e-9) / hz;
            pacer.wait();
        }
        return {frames / (now - start), pacer.displayPaces()};
    }
};

TEST(FramePacerTest, FramesComeAtSixtyASecondOrLessOnEveryDisplay) {
    struct Case {
        const char* what;
        Display display;
        double work;
        double lowest, highest;
        bool displayPaced;
    };
    const Case cases[] = {
        {"no vsync", {0, false, false}, 0.002, 59.5, 60.01, false},
        {"a 60 Hz vsync", {60, true, true}, 0.004, 59.9, 60.01, true},
        {"a 120 Hz vsync", {120, true, true}, 0.002, 59.5, 60.01, false},
        {"a 144 Hz vsync", {144, true, true}, 0.002, 47.9, 60.01, false},
        {"a vsync that does not wait (Xvfb)", {60, true, false}, 0.002, 59.0, 60.01, false},
        {"frames slower than the beat", {0, false, false}, 0.025, 39.9, 40.01, false},
    };
    for (Case c : cases) {
        Display::Run r = c.display.run(c.work, 600);
        EXPECT_GE(r.rate, c.lowest) << c.what;
        EXPECT_LE(r.rate, c.highest) << c.what;
        EXPECT_EQ(r.displayPaced, c.displayPaced) << c.what;
    }
}

TEST(FramePacerTest, ASixtyHertzVsyncIsLeftToPaceWithoutSleeping) {
    Display d{60, true, true};
    d.run(0.004, 300);
    EXPECT_EQ(d.slept, 0.0);
}

TEST(FramePacerTest, AFrameThatPresentedNothingIsPacedEvenWhereVsyncHolds) {
    double now = 0;
    FramePacer pacer([&] { return now; }, [&](double s) { now += s; }, true, 60);
    for (int i = 0; i < 120; ++i) {
        now += 0.001;  // nothing presented, so nothing waited for the display
        pacer.wait(false);
    }
    EXPECT_NEAR(now, 119 * FramePacer::kPeriod + 0.001, 1e-6);
}

TEST(FramePacerTest, AStallStartsTheBeatAfreshInsteadOfRushing) {
    double now = 0;
    FramePacer pacer([&] { return now; }, [&](double s) { now += s; }, false, 0);
    for (int i = 0; i < 10; ++i) {
        now += 0.001;
        pacer.wait();
    }
    now += 0.5;  // a dragged window
    pacer.wait();
    const double after = now;
    int quick = 0;
    for (int i = 0; i < 10; ++i) {
        double t = now;
        now += 0.001;
        pacer.wait();
        if (now - t < FramePacer::kPeriod * 0.99) ++quick;
    }
    EXPECT_EQ(quick, 0);
    EXPECT_NEAR(now - after, 10 * FramePacer::kPeriod, 1e-9);
}

}  // namespace
}  // namespace app
