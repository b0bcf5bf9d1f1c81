#pragma once
// The orthographic camera that looks at the world. It looks down +z: objects with a smaller z are
// nearer the viewer. Its visible height is fixed in world units; the width follows the screen's shape.
#include "platform/Component.h"
#include "platform/Math.h"

namespace vel {

/// An axis-aligned rectangle in the world.
struct WorldRect {
    Vec2 min, max;
    Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

class Camera final : public Behaviour {
public:
    /// Half the visible height, in world units (5 shows 10 units of height).
    float orthographicSize = 5;
    /// What shows where nothing is drawn.
    Color backgroundColor{0.56f, 0.83f, 0.96f, 1};

    static void describe(Describe<Camera>& d) {
        d.field("orthographicSize", &Camera::orthographicSize);
        d.field("backgroundColor", &Camera::backgroundColor);
    }

    /// The camera the game is seen through: the first active, enabled camera tagged "MainCamera",
    /// else the first active, enabled camera; nullptr when there is none.
    static Camera* main();

    /// World units per screen height are 2 × orthographicSize; this is the other way round.
    float pixelsPerUnit(int screenHeight) const;
    /// Screen pixels (origin bottom-left, z = distance in front of the camera) to the world,
    /// on the current Screen.
    Vec3 screenToWorld(Vec3 screen) const;
    /// World to screen pixels (origin bottom-left; z = distance in front of the camera).
    Vec3 worldToScreen(Vec3 world) const;
    /// The same for a screen of the given size.
    Vec3 screenToWorld(Vec3 screen, int width, int height) const;
    Vec3 worldToScreen(Vec3 world, int width, int height) const;
    /// Visible width in world units on the current Screen (2 × orthographicSize × aspect).
    float visibleWidth() const;
    /// What the camera shows on the current Screen, in the world.
    WorldRect view() const;
    /// The part of the view that the Screen's safe insets leave uncovered (notch, rounded corners):
    /// where things the player must see or press are laid out. The whole view when nothing is covered.
    WorldRect safeView() const;

    void onAttach() override;
    void onDetach() override;
};

}  // namespace vel
