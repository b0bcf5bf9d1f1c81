#pragma once
// A circle collider.
#include "platform/physics/Collider2D.h"

namespace vel {

/// Data fields: the common collider fields and "radius" (0.5). The radius scales with the larger of
/// the object's two scale factors, so a squashed object keeps a round collider.
class CircleCollider2D final : public Collider2D {
public:
    static void describe(Describe<CircleCollider2D>& d);

    float radius() const { return radius_; }
    void setRadius(float radius);

protected:
    void buildPieces(const Affine2& toTarget, PieceBuilder& out) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace vel
