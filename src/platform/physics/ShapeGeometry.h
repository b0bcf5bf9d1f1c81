#pragma once
// The geometry a collider hands to the physics world: convex pieces in some target space
// (its body's local space for Box2D, the world for bounds), and the affine maps that place them.
#include <array>
#include <vector>

#include "platform/Affine2.h"
#include "platform/Math.h"

namespace vel {

class GameObject;


/// The object's local-to-world map in the plane (Transform::worldMatrix).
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
    /// corners with a real area, or that reach outside the world's range, are dropped (counted
    /// in `rejected`).
    void polygon(const Vec2* points, int count);
    int rejected = 0;
};

}  // namespace vel
