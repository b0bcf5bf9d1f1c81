#pragma once
// A collider of one or more outlines, given as points or traced from a picture.
#include <string>
#include <vector>

#include "platform/Refs.h"
#include "platform/physics/Collider2D.h"

namespace vel {

/// Outlines as data files give them: checked at load (three points or more, not crossing itself).
struct PolygonPaths {
    std::vector<std::vector<Vec2>> outlines;
};
void readField(const Json& j, PolygonPaths& out, LoadContext& ctx);

/// Data fields: the common collider fields and either "paths" (a list of outlines, each a list of
/// [x, y] points in local units, any winding, concave allowed, not crossing itself) or "sprite"
/// (the name of a picture in data/sprites whose opaque outline it traces). With neither, it traces
/// the picture its object's SpriteRenderer shows.
///
/// Each outline is split into convex pieces of at most 8 corners; traced outlines are cached per
/// picture name. Pieces too small or too thin for Box2D are dropped with a warning.
class PolygonCollider2D final : public Collider2D {
public:
    static void describe(Describe<PolygonCollider2D>& d);

    const std::vector<std::vector<Vec2>>& paths() const { return paths_.outlines; }
    /// Replaces the outlines; the picture, if any, is forgotten.
    void setPaths(std::vector<std::vector<Vec2>> paths);
    /// The picture the outline was traced from, or "" for outlines given as points.
    const std::string& sprite() const { return traced_; }
    /// Retraces the collider from another picture (a sprite swap); takes effect at once.
    void rebuildFromSprite(const std::string& spriteName);
    /// Retraces the collider from the picture its object's SpriteRenderer shows now.
    void rebuildFromPicture();

    /// The convex pieces in the object's local space (before the offset and the scale).
    const std::vector<std::vector<Vec2>>& pieces() const { return pieces_; }

    void onAttach() override;

protected:
    void buildPieces(const Affine2& toTarget, PieceBuilder& out) const override;

private:
    void computePieces();

    PolygonPaths paths_;
    SpriteRef sprite_;
    std::string traced_;  // the picture the pieces came from
    std::vector<std::vector<Vec2>> pieces_;
};

}  // namespace vel
