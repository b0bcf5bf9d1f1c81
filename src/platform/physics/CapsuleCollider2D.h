#pragma once
// A capsule collider: a rectangle with round ends (Box2D builds it from two circles and a box).
#include "platform/physics/Collider2D.h"

namespace vel {

/// Data fields: the common collider fields, "size" ([0.5, 1]: width and height in local units,
/// round ends included) and "direction" ("vertical" | "horizontal": the long axis). The ends'
/// diameter is the size across the direction; when the size along it is not larger, the capsule is
/// just that circle.
class CapsuleCollider2D final : public Collider2D {
public:
    static void describe(Describe<CapsuleCollider2D>& d);

    Vec2 size() const { return size_; }
    void setSize(Vec2 size);
    CapsuleDirection2D direction() const { return direction_; }
    void setDirection(CapsuleDirection2D direction);

protected:
    void buildPieces(const Affine2& toTarget, PieceBuilder& out) const override;

private:
    Vec2 size_{0.5f, 1.0f};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

}  // namespace vel
