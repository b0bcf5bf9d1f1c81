#include "platform/physics/ShapeGeometry.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/physics/PolygonGeometry.h"

namespace vel {

Affine2 worldAffine(const GameObject& obj) { return obj.transform().worldMatrix(); }

void PieceBuilder::circle(Vec2 center, float radius) {
    if (!(radius >= geom::kMinEdgeLength) || !inWorldRange(radius) || !inWorldRange(center.x) ||
        !inWorldRange(center.y)) {
        ++rejected;
        return;
    }
    ShapePiece p;
    p.circle = true;
    p.center = center;
    p.radius = radius;
    out.push_back(p);
}

void PieceBuilder::polygon(const Vec2* points, int count) {
    geom::Outline piece(points, points + count);
    for (Vec2 v : piece)
        if (!inWorldRange(v.x) || !inWorldRange(v.y)) {
            ++rejected;
            return;
        }
    if (!geom::cleanConvexPiece(piece)) {
        ++rejected;
        return;
    }
    // Box2D rebuilds the hull itself and, when it finds fewer than three corners, quietly makes a
    // 2 × 2 box instead. Build it here and keep the piece only if Box2D kept every corner.
    b2Vec2 verts[b2_maxPolygonVertices];
    int n = static_cast<int>(piece.size());
    for (int i = 0; i < n; ++i) verts[i].Set(piece[i].x, piece[i].y);
    b2PolygonShape shape;
    shape.Set(verts, n);
    bool same = shape.m_count == n;
    for (int i = 0; same && i < n; ++i) {
        bool found = false;
        for (int k = 0; k < shape.m_count && !found; ++k)
            found = b2DistanceSquared(shape.m_vertices[k], verts[i]) < 1e-12f;
        same = found;
    }
    if (!same || !shape.Validate()) {
        ++rejected;
        return;
    }
    ShapePiece p;
    p.count = n;
    for (int i = 0; i < n; ++i) p.points[i] = piece[i];
    out.push_back(p);
}

}  // namespace vel
