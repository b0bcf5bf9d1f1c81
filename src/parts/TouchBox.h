#pragma once
// The enlarged grab area of a shelf part (its child "TouchBox"): on while the part is at rest,
// off during a run and while the part is held.
#include "platform/Component.h"

namespace vel {
class BoxCollider2D;
}

namespace parts {

class Part;

class TouchBox final : public vel::Behaviour {
public:
    /// World height of the lit area behind a waiting part: a shelf cubby's opening, whose centre
    /// stands this much above the part's shelf spot (-4.02; the opening runs from -4.52 to -3.44).
    static constexpr float kOpeningHeight = 1.08f;
    static constexpr float kOpeningRise = 0.04f;

    void update() override;

private:
    void showHighlight(const vel::BoxCollider2D& box, const Part& part);

    bool levelStarted = false;  // whether a run was going on at the last frame
};

}  // namespace parts
