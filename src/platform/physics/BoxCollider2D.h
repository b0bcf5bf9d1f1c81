#pragma once
// A rectangle collider.
#include "platform/physics/Collider2D.h"

namespace vel {

/// Data fields: the common collider fields and "size" ([1, 1], local units, centred on the offset).
class BoxCollider2D final : public Collider2D {
public:
    static void describe(Describe<BoxCollider2D>& d);

    Vec2 size() const { return size_; }
    void setSize(Vec2 size);

protected:
    void buildPieces(const Affine2& toTarget, PieceBuilder& out) const override;

private:
    Vec2 size_{1, 1};
};

}  // namespace vel
