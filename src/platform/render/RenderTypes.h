#pragma once
// Small value types shared by the drawing code: world bounds, screen rectangles, text alignment.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/Describe.h"
#include "platform/Math.h"

namespace vel {

/// An axis-aligned box in world units, as Unity's Bounds: centre and half sizes.
struct Bounds {
    Vec3 center;
    Vec3 extents;
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(Vec2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
};

/// A rectangle in screen pixels, origin bottom-left, y up (the space Input reports in).
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

enum class TextAlign { Left, Center, Right };

/// Data files write alignment as "left", "center" or "right".
void readField(const Json& j, TextAlign& out, LoadContext& ctx);

/// How a label shows its text: the pattern with `{}` standing for the text ("Level {}" shows
/// "Level 7" for the text "7"), so game code writes only the value and the words stay in the data.
/// No pattern shows the text as it is; an empty text shows nothing either way.
struct TextFormat {
    std::string pattern;
    std::string apply(const std::string& text) const;
};

/// Data files write the pattern as a string holding "{}" exactly once.
void readField(const Json& j, TextFormat& out, LoadContext& ctx);

/// Multiplies two colours channel by channel (a tint on a tint).
inline Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace vel
