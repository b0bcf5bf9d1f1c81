#pragma once
// The geometry a collider hands to the physics world: convex pieces in some target space
// (its body's local space for Box2D, the world for bounds), and the affine maps that place them.
#include <array>
#include <vector>

#include "platform/Math.h"

namespace vel {

class GameObject;

/// p' = [a b; c d] p + (tx, ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Vec2 applyLinear(Vec2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    float det() const { return a * d - b * c; }
    /// outer ∘ inner: first inner, then outer.
    static Affine2 compose(const Affine2& outer, const Affine2& inner);
    /// A rotation by `radians` then a move by `t`.
    static Affine2 pose(Vec2 t, float radians);
    /// The inverse of pose(t, radians).
    static Affine2 inversePose(Vec2 t, float radians);
    /// Every entry within `tolerance` (relative above 1).
    bool near(const Affine2& o, float tolerance) const;
};

/// The object's local-to-world map, composed exactly as Transform composes it.
Affine2 worldAffine(const GameObject& obj);

/// One convex piece of a collider: a circle, or a convex polygon of 3 to 8 corners.
struct ShapePiece {
    bool circle = false;
    Vec2 center;
    float radius = 0;
    int count = 0;
    std::array<Vec2, 8> points{};

    /// Same kind and corner count: Box2D's shape can be changed in place.
    bool sameLayout(const ShapePiece& o) const { return circle == o.circle && count == o.count; }
};

/// Pieces as a collider builds them, before the checks Box2D needs.
struct PieceBuilder {
    std::vector<ShapePiece>& out;
    void circle(Vec2 center, float radius);
    /// Any winding; mirrored maps are fine. Pieces that are not convex polygons of 3 to 8
    /// corners with a real area are dropped (counted in `rejected`).
    void polygon(const Vec2* points, int count);
    int rejected = 0;
};

}  // namespace vel
