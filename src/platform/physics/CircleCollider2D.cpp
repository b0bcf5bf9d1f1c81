/*
 * Supplies a single circle whose centre follows the full transform while its radius only takes a
 * scale factor.
 */
#include "platform/physics/CircleCollider2D.h"

#include <algorithm>

namespace vel {

void CircleCollider2D::describe(Describe<CircleCollider2D>& d) {
    describeCommon(d);
    d.field("radius", &CircleCollider2D::radius_);
}

void CircleCollider2D::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

void CircleCollider2D::buildPieces(const Affine2& m, PieceBuilder& out) const {
    Vec2 s = axisScales(m);
    // A radius of 0.5 under scales 2 and 0.5 becomes 1.
    out.circle(m.apply(offset_), radius_ * std::max(s.x, s.y));
}

}  // namespace vel
