#pragma once
// A finger-sized press area around a small button: a box in the object's own space (so it turns,
// scales and mirrors with the object) that takes a press only where no collider under the pointer
// leads to a pointer handler. A button's picture may stay small while the finger that presses it
// is not, and the grown area never takes a press from a part, a neighbour or another button.
//
//   {"type": "HitArea", "size": [1.23, 1.23], "offset": [0.34, 0.34]}
//
// The press goes to the object's pointer handler, or its nearest ancestor's, as a collider's does.
// Where hit areas overlap, the front-most (smallest world z) takes it; at equal z the later made.
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace vel {

class HitArea final : public Behaviour {
public:
    /// Width and height in the object's local units.
    Vec2 size{1, 1};
    /// Centre of the box from the object's position, in its local units.
    Vec2 offset;

    static void describe(Describe<HitArea>& d) {
        d.field("size", &HitArea::size);
        d.field("offset", &HitArea::offset);
    }

    /// The box's four corners in the world, counter-clockwise from the bottom-left (before mirroring).
    std::vector<Vec2> worldCorners() const;
    /// Whether the box contains the world point.
    bool contains(Vec2 worldPoint) const;
    /// Takes presses now: enabled and on an active object.
    bool live() const { return isActiveAndEnabled(); }
    uint64_t sequence() const { return sequence_; }

    void onAttach() override;
    void onDetach() override;

private:
    uint64_t sequence_ = 0;
};

}  // namespace vel
