#pragma once
// One frame's drawing as plain data, back to front. The engine builds it (no video needed); the
// device's painter turns it into pixels, the same way for the window and for off-screen shots.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/RenderTypes.h"

namespace vel {

/// The house-style shapes of the overlays (dialog, leaderboard, video), drawn by the painter at any
/// size. Track, Bar and Badge are flat pills for the video's controls: no outline, no shadow;
/// RankBadge is the leaderboard's gold disc under a rank.
enum class ShapeStyle { Panel, Row, ButtonGo, ButtonBlue, ButtonRed, Track, Bar, Badge, RankBadge };
/// A Panel's blue header band, which holds the title, in reference pixels from its top edge.
constexpr float kPanelHeader = 110;

struct DrawItem {
    enum class Kind { Sprite, Text, Shape, Fill, Polygon, Outline };
    Kind kind = Kind::Sprite;
    /// Sprite: the picture's name. Text: the text.
    std::string name;
    /// Destination in pixels, origin top-left, y down: top-left corner and size.
    float x = 0, y = 0, w = 0, h = 0;
    /// Clockwise degrees on screen, about the destination's centre.
    float angle = 0;
    bool flipX = false, flipY = false;
    Color color;
    /// Sprite: the pixel size to rasterise the picture at (its size on screen, so it stays sharp).
    int rasterW = 0, rasterH = 0;
    /// Text: the font's pixel size; the alignment of the lines in the box; wrap at the box's width
    /// (w > 0). A text with w == 0 is one line anchored at x (left end, centre or right end) and
    /// centred on y + h / 2.
    float fontPx = 0;
    TextAlign align = TextAlign::Center;
    /// Shape: its style, pressed look, and the pixel size of one reference unit (outline width etc.).
    ShapeStyle shape = ShapeStyle::Panel;
    bool pressed = false;
    float unit = 1;
    /// Polygon: a convex polygon filled with `color`. Outline: a closed line through the points,
    /// `lineWidth` pixels wide. Points in pixels, origin top-left, y down.
    std::vector<Vec2> points;
    float lineWidth = 1;
};

struct DrawList {
    int width = 0, height = 0;
    Color background{0, 0, 0, 1};
    std::vector<DrawItem> items;
};

}  // namespace vel
