#include "platform/physics/ShapeGeometry.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/physics/PolygonGeometry.h"

namespace vel {

Affine2 Affine2::compose(const Affine2& q, const Affine2& l) {
    Affine2 m;
    m.a = q.a * l.a + q.b * l.c;
    m.b = q.a * l.b + q.b * l.d;
    m.c = q.c * l.a + q.d * l.c;
    m.d = q.c * l.b + q.d * l.d;
    m.tx = q.a * l.tx + q.b * l.ty + q.tx;
    m.ty = q.c * l.tx + q.d * l.ty + q.ty;
    return m;
}

Affine2 Affine2::pose(Vec2 t, float radians) {
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, -sn, sn, cs, t.x, t.y};
}

Affine2 Affine2::inversePose(Vec2 t, float radians) {
    float cs = std::cos(radians), sn = std::sin(radians);
    // R^T (p - t)
    return {cs, sn, -sn, cs, -(cs * t.x + sn * t.y), -(-sn * t.x + cs * t.y)};
}

bool Affine2::near(const Affine2& o, float tol) const {
    auto close = [tol](float x, float y) { return std::abs(x - y) <= tol * std::max(1.0f, std::abs(x)); };
    return close(a, o.a) && close(b, o.b) && close(c, o.c) && close(d, o.d) && close(tx, o.tx) &&
           close(ty, o.ty);
}

Affine2 worldAffine(const GameObject& obj) {
    // Mirrors Transform's own composition (local: rotate then scale columns), parent first.
    const Transform& t = obj.transform();
    Vec3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
    float rad = e.z * kDegToRad;
    float cs = std::cos(rad), sn = std::sin(rad);
    Affine2 l{cs * s.x, -sn * s.y, sn * s.x, cs * s.y, p.x, p.y};
    if (!obj.parent()) return l;
    return Affine2::compose(worldAffine(*obj.parent()), l);
}

void PieceBuilder::circle(Vec2 center, float radius) {
    if (!(radius >= geom::kMinEdgeLength) || !std::isfinite(center.x) || !std::isfinite(center.y)) {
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
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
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
