#pragma once
// Keeps an object at a place on the screen rather than in the world: a corner button stays in its
// corner on every screen shape (16:9, 4:3, tall phones) and while the camera scrolls.
#include "platform/Component.h"
#include "platform/Math.h"

namespace frontend {

class ScreenEdgeAnchor final : public vel::Behaviour {
public:
    /// Where on the main camera's safe view (the view less a notch): -1 the left (bottom) edge, 0 the
    /// centre, +1 the right (top) edge.
    vel::Vec2 anchor;
    /// World units from that point (e.g. [-0.9, -0.9] from the top-right corner).
    vel::Vec2 offset;

    static void describe(vel::Describe<ScreenEdgeAnchor>& d) {
        d.field("anchor", &ScreenEdgeAnchor::anchor);
        d.field("offset", &ScreenEdgeAnchor::offset);
    }

    void start() override { place(); }
    void update() override { place(); }

private:
    void place();
};

}  // namespace frontend
