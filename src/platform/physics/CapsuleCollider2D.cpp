/*
 * Builds a capsule from its size and long axis, as two circles joined by a box or as a single
 * circle when there is no straight part to speak of.
 */
#include "platform/physics/CapsuleCollider2D.h"

#include <cmath>

#include "platform/physics/PolygonGeometry.h"

namespace vel {

void CapsuleCollider2D::describe(Describe<CapsuleCollider2D>& d) {
    describeCommon(d);
    d.field("size", &CapsuleCollider2D::size_);
    d.field("direction", &CapsuleCollider2D::direction_);
}

void CapsuleCollider2D::setSize(Vec2 size) {
    if (size == size_) return;
    size_ = size;
    shapeChanged();
}

void CapsuleCollider2D::setDirection(CapsuleDirection2D direction) {
    if (direction == direction_) return;
    direction_ = direction;
    shapeChanged();
}

void CapsuleCollider2D::buildPieces(const Affine2& m, PieceBuilder& out) const {
    // Sizes scale along the object's own axes; the round ends stay round.
    Vec2 s = axisScales(m);
    float w = std::abs(size_.x) * s.x, h = std::abs(size_.y) * s.y;
    // Dividing by the scale leaves unit directions that keep rotation and mirroring. An axis
    // scaled to zero has no direction left, so a fixed one stands in and avoids a division by
    // zero.
    Vec2 ux = s.x > 0 ? m.applyLinear({1, 0}) / s.x : Vec2{1, 0};
    Vec2 uy = s.y > 0 ? m.applyLinear({0, 1}) / s.y : Vec2{0, 1};
    bool vertical = direction_ == CapsuleDirection2D::Vertical;
    float r = (vertical ? w : h) * 0.5f;
    // The default 0.5 by 1 vertical capsule at scale 1 gives r = 0.25 and half = 0.25. Scaled by
    // (2, 1) it is 1 by 1, so half is 0 and one circle is built; a negative half ends the same
    // way.
    float half = (vertical ? h : w) * 0.5f - r;  // half the straight part
    Vec2 along = vertical ? uy : ux, across = vertical ? ux : uy;
    Vec2 c = m.apply(offset_);
    if (half <= geom::kMinEdgeLength) {
        out.circle(c, r);
        return;
    }
    out.circle(c - along * half, r);
    out.circle(c + along * half, r);
    Vec2 box[4] = {c - along * half - across * r, c + along * half - across * r,
                   c + along * half + across * r, c - along * half + across * r};
    out.polygon(box, 4);
}

}  // namespace vel
