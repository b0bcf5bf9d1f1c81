#pragma once
// The size of the screen the game is shown on, in pixels. The window sets it as it is resized;
// headless runs and tests keep 1280 × 720 unless they set another size.

namespace vel {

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
        width_ = w < 1 ? 1 : w;
        height_ = h < 1 ? 1 : h;
    }

private:
    static inline int width_ = kDefaultWidth;
    static inline int height_ = kDefaultHeight;
};

}  // namespace vel
