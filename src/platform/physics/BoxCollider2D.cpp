/*
 * Turns a centred, offset rectangle into one four-cornered polygon, and reports a shape change
 * only when the size really differs.
 */
#include "platform/physics/BoxCollider2D.h"

namespace vel {

void BoxCollider2D::describe(Describe<BoxCollider2D>& d) {
    describeCommon(d);
    d.field("size", &BoxCollider2D::size_);
}

void BoxCollider2D::setSize(Vec2 size) {
    if (size == size_) return;
    size_ = size;
    shapeChanged();
}

void BoxCollider2D::buildPieces(const Affine2& m, PieceBuilder& out) const {
    Vec2 h = size_ * 0.5f;
    // Each corner is mapped on its own, so rotation, uneven scale and mirroring all carry over; a
    // mirror reverses the winding of the corners.
    Vec2 corners[4] = {m.apply(offset_ + Vec2{-h.x, -h.y}), m.apply(offset_ + Vec2{h.x, -h.y}),
                       m.apply(offset_ + Vec2{h.x, h.y}), m.apply(offset_ + Vec2{-h.x, h.y})};
    out.polygon(corners, 4);
}

}  // namespace vel
