#pragma once
// A 2D affine map, p' = [a b; c d] p + (tx, ty): how transforms place things in the plane.
#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace vel {

struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Vec2 applyLinear(Vec2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    float det() const { return a * d - b * c; }

    /// outer ∘ inner: first inner, then outer.
    static Affine2 compose(const Affine2& q, const Affine2& l) {
        return {q.a * l.a + q.b * l.c, q.a * l.b + q.b * l.d, q.c * l.a + q.d * l.c,
                q.c * l.b + q.d * l.d, q.a * l.tx + q.b * l.ty + q.tx, q.c * l.tx + q.d * l.ty + q.ty};
    }
    /// A rotation by `radians` then a move by `t`.
    static Affine2 pose(Vec2 t, float radians) {
        float cs = std::cos(radians), sn = std::sin(radians);
        return {cs, -sn, sn, cs, t.x, t.y};
    }
    /// The inverse of pose(t, radians): R^T (p - t).
    static Affine2 inversePose(Vec2 t, float radians) {
        float cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, -(cs * t.x + sn * t.y), -(-sn * t.x + cs * t.y)};
    }
    /// Every entry within `tolerance` (relative above 1).
    bool near(const Affine2& o, float tolerance) const {
        auto close = [tolerance](float x, float y) {
            return std::abs(x - y) <= tolerance * std::max(1.0f, std::abs(x));
        };
        return close(a, o.a) && close(b, o.b) && close(c, o.c) && close(d, o.d) && close(tx, o.tx) &&
               close(ty, o.ty);
    }
};

}  // namespace vel
