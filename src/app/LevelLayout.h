#pragma once
// Whether a level fits every screen shape the game runs on: what its machine needs must be seen,
// and none of it may lie under the control panel or the shelf (docs/automation.md, the level checker).
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/Screen.h"

namespace app {

/// A screen shape the levels must fit, the size it is checked at, and what a notch covers of it.
struct ScreenShape {
    const char* name;  // "4:3"
    int width, height;
    vel::SafeInsets covered{};
};

/// From the squarest tablet to the widest phone, and a notched phone held with its notch on the
/// right, where the control panel moves in from the corner.
inline constexpr ScreenShape kScreenShapes[] = {{"4:3", 1024, 768},
                                                {"16:9", 1280, 720},
                                                {"19.5:9", 2340, 1080},
                                                {"21:9", 2520, 1080},
                                                {"19.5:9 notched", 2340, 1080, {0, 0, 90, 0}}};

struct LayoutResult {
    bool loaded = false;                // false when the level's data did not load (the checker says why)
    std::vector<std::string> problems;  // one line each, naming the object and the screen shapes
    int shapesPassed = 0;               // shapes with no problem of their own
};

/// Loads the level once per screen shape, each in a fresh engine, store and shared state, so that
/// level set-up places the control panel and the shelf for that screen. Then refuses every target,
/// goal, coin, solution placement and layer-13 collider that lies outside the camera's safe view
/// (what a notch leaves of the view) or
/// under the panel's or the shelf's picture, and every layer-13 collider that reaches below the
/// shelf edge (y -3.5), where it would stop a placed part from being dragged home. A layer-13
/// collider that spans the whole width of the view (a floor running off both sides) may run past
/// its sides.
LayoutResult checkLayout(const std::filesystem::path& dataDir, const std::string& level);

}  // namespace app
