/*
 * Keeps a press box that follows its object's transform, listed with PointerInput from attach to
 * detach.
 */
#include "platform/input/HitArea.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/input/PointerInput.h"

namespace vel {

namespace {
uint64_t nextSequence = 0;
}

std::vector<Vec2> HitArea::worldCorners() const {
    Affine2 m = transform().worldMatrix();
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    return {m.apply({offset.x - hx, offset.y - hy}), m.apply({offset.x + hx, offset.y - hy}),
            m.apply({offset.x + hx, offset.y + hy}), m.apply({offset.x - hx, offset.y + hy})};
}

bool HitArea::contains(Vec2 p) const {
    Affine2 m = transform().worldMatrix();
    float det = m.det();
    // An object scaled to nothing has no inverse transform, so it contains no point.
    if (std::abs(det) < 1e-12f) return false;
    // Back into the object's own space, where the box is upright.
    Vec2 d{p.x - m.tx, p.y - m.ty};
    // The inverse of the matrix's linear part. At scale 2 without rotation det is 4, and a point 3
    // to the right gives 2 * 3 / 4 = 1.5 local units.
    Vec2 local{(m.d * d.x - m.b * d.y) / det, (-m.c * d.x + m.a * d.y) / det};
    return std::abs(local.x - offset.x) <= size.x * 0.5f && std::abs(local.y - offset.y) <= size.y * 0.5f;
}

void HitArea::onAttach() {
    sequence_ = ++nextSequence;
    engine().system<PointerInput>().addHitArea(this);
}

void HitArea::onDetach() {
    if (PointerInput* in = engine().findSystem<PointerInput>()) in->removeHitArea(this);
}

}  // namespace vel
