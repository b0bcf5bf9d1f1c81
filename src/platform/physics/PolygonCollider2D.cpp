/*
 * Turns a collider's outlines, or a picture, into the convex pieces its physics shape is built
 * from. computePieces picks the source and refills pieces_; onAttach and the setters run it before
 * they hand over to the base class, and buildPieces then reads only pieces_. paths_ and sprite_
 * hold what was asked for, while traced_ names the picture really used and stays empty for
 * outlines given as points.
 */
#include "platform/physics/PolygonCollider2D.h"

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonGeometry.h"
#include "platform/render/SpriteRenderer.h"

namespace vel {

void readField(const Json& j, PolygonPaths& out, LoadContext& ctx) {
    readField(j, out.outlines, ctx);
    for (size_t i = 0; i < out.outlines.size(); ++i) {
        const auto& o = out.outlines[i];
        // Counted from 1 in the messages, so index 0 is reported as outline 1.
        std::string which = "outline " + std::to_string(i + 1);
        if (o.size() < 3)
            ctx.fail(which + " has " + std::to_string(o.size()) + " points; an outline needs 3 or more");
        if (o.size() > geom::kMaxOutlinePoints)
            ctx.fail(which + " has " + std::to_string(o.size()) + " points; an outline has at most " +
                     std::to_string(geom::kMaxOutlinePoints));
        if (!geom::isSimple(o)) ctx.fail(which + " crosses or touches itself");
        // The absolute value lets outlines of either winding pass; convexPieces turns clockwise
        // ones round later.
        if (std::abs(geom::signedArea(o)) < geom::kMinPieceArea) ctx.fail(which + " encloses no area");
    }
}

void PolygonCollider2D::describe(Describe<PolygonCollider2D>& d) {
    describeCommon(d);
    d.field("paths", &PolygonCollider2D::paths_);
    d.field("sprite", &PolygonCollider2D::sprite_);
}

void PolygonCollider2D::onAttach() {
    // Runs before the base class attaches, so pieces_ is already filled should buildPieces be
    // called from there.
    computePieces();
    Collider2D::onAttach();
}

void PolygonCollider2D::setPaths(std::vector<std::vector<Vec2>> paths) {
    paths_.outlines = std::move(paths);
    // computePieces uses the outlines only while no sprite is named, so a name left here would win
    // over the new points.
    sprite_.name.clear();
    computePieces();
    shapeChanged();
}

void PolygonCollider2D::rebuildFromSprite(const std::string& spriteName) {
    sprite_.name = spriteName;
    // Without this, an empty spriteName would bring back the old outlines instead of the picture
    // the SpriteRenderer shows.
    paths_.outlines.clear();
    computePieces();
    shapeChanged();
}

void PolygonCollider2D::rebuildFromPicture() {
    rebuildFromSprite("");
}

void PolygonCollider2D::computePieces() {
    pieces_.clear();
    traced_.clear();
    if (!paths_.outlines.empty() && sprite_.empty()) {
        for (const auto& outline : paths_.outlines) {
            // convexPieces returns nothing for such an outline and gives no reason, so the warning
            // is made here; the other outlines still count.
            if (outline.size() > geom::kMaxOutlinePoints)
                Log::warning("PHYSICS: an outline of the polygon collider on \"" + gameObject().name + "\" has " +
                             std::to_string(outline.size()) + " points, more than " +
                             std::to_string(geom::kMaxOutlinePoints) + "; it is left out");
            for (auto& piece : geom::convexPieces(outline)) pieces_.push_back(std::move(piece));
        }
        if (pieces_.empty())
            Log::warning("PHYSICS: the outlines of the polygon collider on \"" + gameObject().name +
                         "\" enclose nothing");
        return;
    }
    std::string picture = sprite_.name;
    if (picture.empty())
        if (auto* shown = gameObject().getComponent<SpriteRenderer>()) picture = shown->sprite.name;
    if (picture.empty()) {
        Log::warning("PHYSICS: the polygon collider on \"" + gameObject().name +
                     "\" has no outline and no picture");
        return;
    }
    traced_ = picture;
    pieces_ = engine().system<PhysicsWorld>().spritePieces(picture);
}

void PolygonCollider2D::buildPieces(const Affine2& m, PieceBuilder& out) const {
    Vec2 pts[geom::kMaxPieceVertices];
    for (const auto& piece : pieces_) {
        int n = static_cast<int>(piece.size());
        // The offset is added in local space, before m, so it is transformed along with the
        // corners.
        for (int i = 0; i < n; ++i) pts[i] = m.apply(piece[i] + offset_);
        out.polygon(pts, n);
    }
}

}  // namespace vel
