#pragma once
// The size of the screen the game is shown on, in pixels, and the part of it that nothing of the
// phone covers (a notch, rounded corners). The window sets both as they change; headless runs and
// tests keep 1280 × 720 with nothing covered unless they set otherwise.
#include <cstdint>

namespace vel {

/// How far in from each edge the covered strips reach, in pixels.
struct SafeInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeInsets&) const = default;
    bool none() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    /// Width of the screen in pixels.
    static int width() { return width_; }
    /// Height of the screen in pixels.
    static int height() { return height_; }
    /// Sets the size (sizes below 1 pixel are taken as 1).
    static void setSize(int w, int h) {
        w = w < 1 ? 1 : w;
        h = h < 1 ? 1 : h;
        if (w == width_ && h == height_) return;
        width_ = w;
        height_ = h;
        ++epoch_;
    }

    /// The covered strips, clamped to the current size so that at least one pixel stays uncovered
    /// each way.
    static SafeInsets safeInsets() {
        SafeInsets s = insets_;
        clampPair(s.left, s.right, width_);
        clampPair(s.top, s.bottom, height_);
        return s;
    }
    /// Sets the covered strips (negative values are taken as 0).
    static void setSafeInsets(SafeInsets s) {
        s = {s.left < 0 ? 0 : s.left, s.top < 0 ? 0 : s.top, s.right < 0 ? 0 : s.right, s.bottom < 0 ? 0 : s.bottom};
        if (s == insets_) return;
        insets_ = s;
        ++epoch_;
    }

    /// Counts the changes of the size and of the safe area: what is laid out to the screen compares
    /// it with the count it was laid out at.
    static uint64_t layoutEpoch() { return epoch_; }

private:
    static void clampPair(int& a, int& b, int size) {
        if (a > size - 1) a = size - 1;
        if (b > size - 1 - a) b = size - 1 - a;
    }
    static inline int width_ = kDefaultWidth;
    static inline int height_ = kDefaultHeight;
    static inline SafeInsets insets_;
    static inline uint64_t epoch_ = 0;
};

}  // namespace vel
