#pragma once
// A force area: pushes every dynamic body overlapping the trigger colliders of its own object.
#include <vector>

#include "platform/Component.h"

namespace vel {

/// Data fields: "forceAngle" (degrees, 0 = along +x; relative to the object's world rotation
/// unless "useGlobalAngle"), "useGlobalAngle" (false), "forceMagnitude" (0, newtons).
/// Acts on every physics step while the component is enabled and its object active: each dynamic
/// body with a collider that overlapped one of the object's enabled trigger colliders at the end of
/// the last step (what the trigger reports said) gets the force once, at its centre of mass, for
/// this step. So a body entering the area is pushed from the step after it entered. The object's
/// mirror (a negative scale) does not turn the angle; behaviours that flip an effector set
/// forceAngle themselves. "layers" (none: every layer) limits the push to bodies whose collider in
/// the area sits on an object of one of those layers (a magnet pulls only what is magnetic).
class AreaEffector2D final : public Behaviour {
public:
    static void describe(Describe<AreaEffector2D>& d);

    float forceAngle = 0;
    bool useGlobalAngle = false;
    float forceMagnitude = 0;
    std::vector<int> layers;

    /// Whether a collider on an object of this layer is pushed.
    bool affectsLayer(int layer) const;

    /// The force this effector applies now, in world space.
    Vec2 worldForce() const;

    void onAttach() override;
    void onDetach() override;
};

}  // namespace vel
