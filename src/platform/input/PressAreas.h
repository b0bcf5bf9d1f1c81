#pragma once
// Everything a press can land on, as it stands on a screen of a given size: the interface buttons
// (their press rectangles), the outside services' overlay buttons, and every collider and hit area
// in the world that leads to a pointer handler. Scenery and trigger pads that no handler answers
// for are not press areas: a press there takes nothing. The hit-area picture (--show-hit-areas)
// draws these, and the touch-target test measures them.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/RenderTypes.h"

namespace vel {

class Engine;
class GameObject;
class UIButton;

/// The least width and height of a button's press area, as a share of the screen's height: 7 mm,
/// a fingertip, on a 6-inch 19.5:9 phone, whose screen is 63.86 mm high held landscape. At the
/// camera's 10 units of height that is 1.096 world units; on a 2340 × 1080 screen 118.4 pixels.
constexpr float kFingerShare = 7.0f / 63.8645f;

struct PressArea {
    /// Interface and Overlay areas take a press before the world's; in the world a plain collider
    /// takes it before any margin (a HitArea, or a collider marked pressMargin) does.
    enum class Kind { Interface, Overlay, Collider, HitArea };
    Kind kind = Kind::Collider;
    /// Convex outlines in screen pixels (origin bottom-left, y up); one per collider piece.
    std::vector<std::vector<Vec2>> outlines;
    /// The box around all outlines, pixels (y up).
    ScreenRect box;
    /// The object carrying the collider, the hit area or the interface element; null for an overlay.
    GameObject* source = nullptr;
    /// The object whose behaviour takes the press (world areas), or the button's object (interface).
    GameObject* target = nullptr;
    /// The overlay button's label.
    std::string label;
    /// The press carries the target along (a part, a drag handle) rather than pressing a button.
    bool drags = false;
    /// A grown margin (a hit area, or a collider marked pressMargin): it takes only presses that
    /// no plain collider leads to a handler.
    bool margin = false;
    /// World areas: the source's world z (smaller is in front).
    float z = 0;
};

/// Every press area of the engine's scene on a width × height screen, back to front within each
/// kind: interface (canvases in drawing order), colliders, hit areas (both in creation order). While
/// an overlay is up, only its buttons: it takes every press.
std::vector<PressArea> pressAreas(Engine& engine, int width, int height);

}  // namespace vel
