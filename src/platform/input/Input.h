#pragma once
// What behaviours read about the pointer, the fingers on the screen and the keys during a frame.
//
// Read positions are in screen pixels with the origin at the BOTTOM-left and y going up, the same
// space Camera::screenToWorld takes, so a finger moving up has a positive deltaPosition.y.
// (PointerInput is fed in window pixels, origin top-left, and converts.)
#include "platform/Math.h"

namespace vel {

enum class TouchPhase { Began, Moved, Stationary, Ended };

/// The keys the game answers: Escape on a keyboard, and Back, the Android back key (SDL's AC Back).
enum class Key { Escape, Back };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Stationary;
    Vec2 position;       // pixels, origin bottom-left
    Vec2 deltaPosition;  // movement since the last frame, pixels (0 in the frame the touch began)
};

class Input {
public:
    /// Touches on the screen this frame: the real ones (a mouse button held counts as one), those
    /// lifted this frame (phase Ended), and the simulated extra fingers.
    static int touchCount();
    /// Touch `index` in the order the fingers went down; simulated fingers come last and are
    /// stationary at the screen's centre. Out of range: a default Touch.
    static Touch touch(int index);
    /// Where the pointer (the mouse, or the finger that presses things) is or was last.
    static Vec2 pointerPosition();
    /// Whether the pointer is held down.
    static bool pointerHeld();
    /// True when the pointer is over a raycast-target element of an interface canvas, or an
    /// overlay (dialog, leaderboard) covers the screen.
    static bool isPointerOverInterface();
    /// Whether `key` went down this frame and no behaviour has taken the press yet. While an overlay
    /// (dialog, leaderboard) covers the screen, keys reach no behaviour, as presses do not.
    static bool keyPressed(Key key);
    /// Takes this frame's press of `key`: true once, so one press acts in one place (the pause
    /// button that opens the pause screen, not also the screen it opened).
    static bool takeKeyPress(Key key);
};

}  // namespace vel
