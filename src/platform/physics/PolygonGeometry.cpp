/*
 * Prepares polygon outlines for physics and traces them from a picture's alpha. convexPieces
 * tidies an outline, makes it counter-clockwise, cuts it into triangles, merges those into larger
 * convex pieces and passes each through cleanConvexPiece, which refuses what is too small or thin.
 * traceAlpha links the borders between opaque and transparent samples into loops, then simplifies
 * them into outlines that keep to convexPieces' point limit. Triangulating and merging share
 * indices into one point list and rely on counter-clockwise order, in which a positive cross
 * product means a left turn.
 */
#include "platform/physics/PolygonGeometry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/SpriteLibrary.h"

namespace vel::geom {

namespace {

float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float dist2(Vec2 a, Vec2 b) {
    return dot(a - b, a - b);
}

// The side of line a-b on which c lies: 1 left, -1 right, 0 exactly on it, with no tolerance. For
// a (0,0), b (1,0), c (0,1) the cross product is 1, so c is on the left.
int orient(Vec2 a, Vec2 b, Vec2 c) {
    float v = cross(b - a, c - a);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Compares bounding ranges only, so the answer holds just for a p already known to lie on the line
// through a and b.
bool onSegment(Vec2 a, Vec2 b, Vec2 p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool segmentsTouch(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    int o1 = orient(p1, p2, q1), o2 = orient(p1, p2, q2), o3 = orient(q1, q2, p1), o4 = orient(q1, q2, p2);
    // Each segment's ends lie on different sides of the other's line. A zero also counts as
    // different from 1 or -1, so an end resting on the other segment is a touch.
    if (o1 != o2 && o3 != o4) return true;
    // Reached by collinear segments, among others: four zeros say nothing about overlap, so the
    // ends are checked against the ranges.
    return (o1 == 0 && onSegment(p1, p2, q1)) || (o2 == 0 && onSegment(p1, p2, q2)) ||
           (o3 == 0 && onSegment(q1, q2, p1)) || (o4 == 0 && onSegment(q1, q2, p2));
}

// A left turn, or straight on, at b within a relative tolerance.
bool turnsLeftOrStraight(Vec2 a, Vec2 b, Vec2 c) {
    Vec2 e1 = b - a, e2 = c - b;
    // The cross product is both lengths times the sine of the turn, so this allows a right turn
    // with a sine up to 1e-6 whatever the size of the polygon.
    return cross(e1, e2) >= -1e-6f * e1.length() * e2.length();
}

bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Inclusive of the edges, so a corner lying on a would-be ear's edge blocks the ear.
    return cross(b - a, p - a) >= 0 && cross(c - b, p - b) >= 0 && cross(a - c, p - c) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon into triangles (indices into `pts`).
std::vector<std::array<int, 3>> triangulate(const Outline& pts) {
    // idx holds the corners not yet cut off. Each round of the main loop removes exactly one, so n
    // corners give at most n - 2 triangles. At least three points are needed, because the last
    // step reads idx[0] to idx[2]; convexPieces makes sure of that.
    std::vector<int> idx(pts.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    std::vector<std::array<int, 3>> tris;
    size_t start = 0;
    // Twice the signed area of triangle a, b, c; positive for a left turn at b.
    auto area2 = [&](int a, int b, int c) { return cross(pts[b] - pts[a], pts[c] - pts[b]); };
    auto isEar = [&](size_t m, size_t i) {
        int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
        // A straight or right-turning corner cannot be cut off as an ear.
        if (area2(a, b, c) <= 0) return false;
        for (int k : idx) {
            if (k == a || k == b || k == c) continue;
            Vec2 p = pts[k];
            // insideTriangle includes the corners, so another point at the same coordinates as an
            // ear's corner would block the ear if it were not skipped.
            if (p == pts[a] || p == pts[b] || p == pts[c]) continue;
            if (insideTriangle(p, pts[a], pts[b], pts[c])) return false;
        }
        return true;
    };
    while (idx.size() > 3) {
        size_t m = idx.size();
        bool clipped = false;
        for (size_t k = 0; k < m; ++k) {
            size_t i = (start + k) % m;
            if (!isEar(m, i)) continue;
            tris.push_back({idx[(i + m - 1) % m], idx[i], idx[(i + 1) % m]});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            // After the erase, i is the corner that followed the ear, so the search moves on round
            // the polygon instead of fanning out from one corner. Erasing index 4 of 5 wraps to 4
            // % 4 = 0.
            start = i % idx.size();
            clipped = true;
            break;
        }
        if (clipped) continue;
        // Rounding left no clean ear (nearly straight corners): drop the flattest corner.
        size_t best = 0;
        float bestAbs = -1;
        for (size_t i = 0; i < m; ++i) {
            float a = std::abs(area2(idx[(i + m - 1) % m], idx[i], idx[(i + 1) % m]));
            if (bestAbs < 0 || a < bestAbs) {
                bestAbs = a;
                best = i;
            }
        }
        int a = idx[(best + m - 1) % m], b = idx[best], c = idx[(best + 1) % m];
        // A corner that is flat or turns right is removed without a triangle; removing it all the
        // same is what guarantees that the loop ends.
        if (area2(a, b, c) > 0) tris.push_back({a, b, c});
        idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(best));
        start = best % idx.size();
    }
    if (area2(idx[0], idx[1], idx[2]) > 0) tris.push_back({idx[0], idx[1], idx[2]});
    return tris;
}

// Tests the turns only. A ring that turns left throughout but winds round twice passes here and is
// caught by isSimple at the end of cleanConvexPiece.
bool convexIndices(const Outline& pts, const std::vector<int>& poly) {
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
        if (!turnsLeftOrStraight(pts[poly[(i + n - 1) % n]], pts[poly[i]], pts[poly[(i + 1) % n]]))
            return false;
    return true;
}

// Hertel–Mehlhorn: merge neighbouring pieces across their shared edge while the result stays
// convex and small enough. Edges are looked up in an ordered map, so the result never depends on
// addresses.
std::vector<std::vector<int>> mergePieces(const Outline& pts, const std::vector<std::array<int, 3>>& tris,
                                          int maxVertices) {
    std::vector<std::vector<int>> polys;
    for (auto& t : tris) polys.push_back({t[0], t[1], t[2]});
    std::vector<bool> alive(polys.size(), true);
    // Maps a directed edge (from, to) to the piece that has it. All pieces are counter-clockwise,
    // so neighbours run along their shared edge in opposite directions: {0,1,2} has (2,0) and
    // {0,2,3} has (0,2).
    std::map<std::pair<int, int>, int> owner;
    auto addEdges = [&](int p) {
        auto& v = polys[p];
        for (size_t k = 0; k < v.size(); ++k) owner[{v[k], v[(k + 1) % v.size()]}] = p;
    };
    auto dropEdges = [&](int p) {
        auto& v = polys[p];
        for (size_t k = 0; k < v.size(); ++k) owner.erase({v[k], v[(k + 1) % v.size()]});
    };
    for (size_t p = 0; p < polys.size(); ++p) addEdges(static_cast<int>(p));

    bool merged = true;
    while (merged) {
        // Passes repeat until one merges nothing, since a piece that has grown may offer new
        // merges.
        merged = false;
        for (size_t pi = 0; pi < polys.size(); ++pi) {
            if (!alive[pi]) continue;
            for (size_t k = 0; k < polys[pi].size(); ++k) {
                const auto& a = polys[pi];
                int u = a[k], v = a[(k + 1) % a.size()];
                auto it = owner.find({v, u});
                if (it == owner.end()) continue;
                int pj = it->second;
                const auto& b = polys[pj];
                // The two corners of the shared edge occur in both pieces but count once: two
                // triangles make 3 + 3 - 2 = 4 corners.
                if (static_cast<int>(a.size() + b.size()) - 2 > maxVertices) continue;
                // a from v round to u, then b's corners strictly between u and v.
                std::vector<int> m;
                // With a = {0,1,2}, b = {0,2,3}, u = 2 and v = 0, this gives 0, 1, 2 and the loop
                // over b adds 3, for {0,1,2,3}.
                for (size_t s = 0; s < a.size(); ++s) m.push_back(a[(k + 1 + s) % a.size()]);
                size_t ub = std::find(b.begin(), b.end(), u) - b.begin();
                for (size_t s = 1; s + 1 < b.size(); ++s) m.push_back(b[(ub + s) % b.size()]);
                if (!convexIndices(pts, m)) continue;
                // dropEdges reads the corners from polys, so both pieces must leave the map before
                // polys[pi] is overwritten.
                dropEdges(static_cast<int>(pi));
                dropEdges(pj);
                polys[pi] = std::move(m);
                // The slot is marked and not erased, because the indices stored in owner must stay
                // valid.
                alive[pj] = false;
                addEdges(static_cast<int>(pi));
                merged = true;
                // k counted along the old corner list, so the enlarged piece waits for the next
                // pass.
                break;
            }
        }
    }
    std::vector<std::vector<int>> out;
    for (size_t p = 0; p < polys.size(); ++p)
        if (alive[p]) out.push_back(polys[p]);
    return out;
}

// Marks in keep the points between first and last that lie farther from the chord than the
// tolerance, whose square is tol2. The end points are the caller's to mark. Indices may reach
// pts.size(), which wraps to point 0.
void douglasPeucker(const Outline& pts, size_t first, size_t last, float tol2, std::vector<bool>& keep) {
    // Explicit stack: traced outlines can have thousands of points.
    std::vector<std::pair<size_t, size_t>> stack{{first, last}};
    while (!stack.empty()) {
        auto [i0, i1] = stack.back();
        stack.pop_back();
        if (i1 <= i0 + 1) continue;
        Vec2 a = pts[i0 % pts.size()], b = pts[i1 % pts.size()];
        Vec2 ab = b - a;
        float len2 = dot(ab, ab);
        size_t far = i0;
        float farD = -1;
        for (size_t i = i0 + 1; i < i1; ++i) {
            Vec2 p = pts[i % pts.size()];
            float d;
            // Both ends in one place give a chord without direction, and dividing by len2 would
            // fail, so the distance to that place is used.
            if (len2 <= 0) {
                d = dist2(p, a);
            } else {
                float c = cross(ab, p - a);
                // The squared distance to the chord's line, without a square root. For ab = (4,0)
                // and p - a = (1,2), c is 8 and 64 / 16 = 4, a distance of 2.
                d = c * c / len2;
            }
            if (d > farD) {
                farD = d;
                far = i;
            }
        }
        // If the farthest point is within the tolerance, all points between are dropped; otherwise
        // it is kept and both parts are examined again.
        if (farD > tol2) {
            keep[far % pts.size()] = true;
            stack.push_back({i0, far});
            stack.push_back({far, i1});
        }
    }
}

}  // namespace

// Shoelace sum, positive for counter-clockwise outlines and 0 for an empty one. It adds up in
// double because large products that nearly cancel would lose their digits in float. The unit
// square sums to 2 and gives 1.
float signedArea(const Outline& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        Vec2 u = p[i], v = p[(i + 1) % n];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return static_cast<float>(a * 0.5);
}

// Casts a ray from p towards +x and flips the answer at each edge it crosses, so an odd count
// means inside.
bool contains(const Outline& poly, Vec2 p) {
    bool in = false;
    for (size_t i = 0, n = poly.size(), j = n - 1; i < n; j = i++) {
        Vec2 a = poly[i], b = poly[j];
        // Only edges with one end above p.y and the other not above pass the first test. That
        // counts a corner level with p once and skips horizontal edges, so b.y - a.y is never zero
        // in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Compares each pair of edges, so the cost grows with the square of the point count. Touching
// counts as crossing.
bool isSimple(const Outline& p) {
    size_t n = p.size();
    if (n < 3) return false;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
            // Neighbouring edges always meet at their common corner, so segmentsTouch would reject
            // every outline; for them only a repeated point is refused here.
            if (neighbours) {
                if (p[i] == p[j]) return false;
                continue;
            }
            if (segmentsTouch(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
        }
    // Neighbouring edges folding back onto each other also make a degenerate outline.
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
        // Parallel edges with a negative dot product run back over each other; a straight corner
        // that goes on forwards is accepted.
        if (cross(b - a, c - b) == 0 && dot(b - a, c - b) < 0) return false;
    }
    return true;
}

Outline simplifyClosed(const Outline& loop, float tolerance) {
    size_t n = loop.size();
    if (n <= 3) return loop;
    // Split at the point farthest from the first, then simplify both halves.
    size_t far = 0;
    float farD = -1;
    for (size_t i = 1; i < n; ++i) {
        float d = dist2(loop[i], loop[0]);
        if (d > farD) {
            farD = d;
            far = i;
        }
    }
    std::vector<bool> keep(n, false);
    // The two split points are the ends of both halves, which douglasPeucker does not mark itself.
    // If nothing else exceeds the tolerance only these two remain, so a caller must check the size
    // of the result.
    keep[0] = keep[far] = true;
    float tol2 = tolerance * tolerance;
    douglasPeucker(loop, 0, far, tol2, keep);
    // Index n stands for point 0 again, so this half includes the closing edge.
    douglasPeucker(loop, far, n, tol2, keep);
    Outline out;
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(loop[i]);
    return out;
}

// Works on piece in place and may have changed it even when it returns false. A piece that passes
// is counter-clockwise, simple, and within the limits on corners, area and thickness.
bool cleanConvexPiece(Outline& piece) {
    if (piece.size() < 3) return false;
    if (signedArea(piece) < 0) std::reverse(piece.begin(), piece.end());
    // Weld corners that Box2D would weld (it keeps the hull of what is left, silently).
    for (bool changed = true; changed && piece.size() >= 3;) {
        changed = false;
        for (size_t i = 0; i < piece.size(); ++i) {
            size_t j = (i + 1) % piece.size();
            if (dist2(piece[i], piece[j]) < kMinEdgeLength * kMinEdgeLength) {
                // The later corner of the pair goes, and the scan starts over because the erase
                // creates a new edge. Each pass removes one corner, so the loop ends.
                piece.erase(piece.begin() + static_cast<std::ptrdiff_t>(j));
                changed = true;
                break;
            }
        }
    }
    // Drop straight corners; a corner turning right means the piece is not convex.
    for (bool changed = true; changed && piece.size() >= 3;) {
        changed = false;
        size_t n = piece.size();
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = piece[(i + n - 1) % n], b = piece[i], c = piece[(i + 1) % n];
            Vec2 e1 = b - a, e2 = c - b;
            // Again a limit on the sine of the turn. At 1e-4 it is wider than the 1e-6 of
            // turnsLeftOrStraight, so a corner the merge took for straight is removed here and
            // does not get the piece refused.
            float lim = 1e-4f * e1.length() * e2.length();
            float cr = cross(e1, e2);
            if (cr < -lim) return false;
            if (cr <= lim) {
                if (dot(e1, e2) < 0) return false;  // a spike folding back on itself
                piece.erase(piece.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                break;
            }
        }
    }
    // Checked after the welding and straightening, so only the corners that remain count.
    if (piece.size() < 3 || piece.size() > static_cast<size_t>(kMaxPieceVertices)) return false;
    float area = signedArea(piece);
    if (area < kMinPieceArea) return false;
    float longest = 0;
    for (size_t i = 0; i < piece.size(); ++i)
        longest = std::max(longest, (piece[(i + 1) % piece.size()] - piece[i]).length());
    // The height of a triangle with this area on the longest edge: base 4 and area 2 give 2 * 2 /
    // 4 = 1. The area test above rules out a zero longest edge.
    if (2 * area / longest < kMinThickness) return false;
    return isSimple(piece);  // all left turns can still wind round twice
}

// Accepts either winding. The result is empty when the outline has too many points, leaves the
// world's range, has fewer than three points after repeats are removed, or yields no piece that
// passes cleanConvexPiece.
std::vector<Outline> convexPieces(const Outline& polygon, int maxVertices) {
    if (polygon.size() > kMaxOutlinePoints) return {};
    // Beyond the world's range the float arithmetic below overflows and what it builds is garbage.
    for (Vec2 p : polygon)
        if (!inWorldRange(p.x) || !inWorldRange(p.y)) return {};
    Outline pts;
    // Drops repeated neighbours, and the next loop a last point equal to the first, so A, B, B, C,
    // A becomes A, B, C. No zero-length edge then reaches the turn tests.
    for (Vec2 p : polygon)
        if (pts.empty() || dist2(p, pts.back()) > 0) pts.push_back(p);
    while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    if (pts.size() < 3) return {};
    // triangulate takes left turns for convex corners, so a clockwise outline must be reversed
    // first.
    if (signedArea(pts) < 0) std::reverse(pts.begin(), pts.end());

    std::vector<Outline> out;
    std::vector<int> all(pts.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    std::vector<std::vector<int>> polys;
    // An outline that is already convex and small enough is used whole, without cutting and
    // merging.
    if (static_cast<int>(pts.size()) <= maxVertices && convexIndices(pts, all))
        polys.push_back(all);
    else
        polys = mergePieces(pts, triangulate(pts), maxVertices);
    for (auto& poly : polys) {
        Outline piece;
        for (int i : poly) piece.push_back(pts[i]);
        // A refused piece is left out without a message; the others are still returned.
        if (cleanConvexPiece(piece)) out.push_back(std::move(piece));
    }
    return out;
}

// ---------- tracing ----------

std::vector<Outline> traceAlpha(const RasterImage& img, Vec2 size, float tolerancePixels) {
    // Marching squares: each cell of four neighbouring samples adds border segments, which are
    // linked into loops in pixel units. The loops are then simplified, with tolerancePixels as the
    // starting tolerance, and scaled to size with the origin at the picture's centre. Holes are
    // not returned.
    if (img.empty()) return {};
    const int W = img.width, H = img.height;
    const int GW = W + 2, GH = H + 2;  // a ring of transparent samples closes every outline
    constexpr float kThreshold = 127.5f;
    // Sample (i, r): column i - 1, row r - 1 counted from the bottom; y goes up.
    auto value = [&](int i, int r) -> float {
        // Turns the rows over: r = 1 reads pixel row H - 1 and r = H reads row 0. Samples outside
        // the picture count as transparent.
        int px = i - 1, py = H - r;
        if (px < 0 || px >= W || py < 0 || py >= H) return 0.0f;
        return img.alpha(px, py);
    };
    auto inside = [&](int i, int r) { return value(i, r) > kThreshold; };
    // Horizontal grid edges take the numbers below hCount and vertical ones those from hCount up,
    // so a single int identifies an edge and its direction.
    const int hCount = GW * GH;
    auto hEdge = [&](int i, int r) { return r * GW + i; };           // (i, r)–(i + 1, r)
    auto vEdge = [&](int i, int r) { return hCount + r * GW + i; };  // (i, r)–(i, r + 1)
    auto crossing = [&](int e) -> Vec2 {
        bool vertical = e >= hCount;
        int k = vertical ? e - hCount : e;
        int i = k % GW, r = k / GW;
        int i2 = vertical ? i : i + 1, r2 = vertical ? r + 1 : r;
        float a = value(i, r), b = value(i2, r2);
        // Interpolates to where alpha meets the threshold. Segments use only edges with one sample
        // inside and one outside, so b - a is not zero. Sample 1 is the centre of the first
        // column, x = 0.5; going from alpha 0 to 255 there, t is 0.5 and x is 0, the picture's
        // left side.
        float t = (kThreshold - a) / (b - a);
        return {static_cast<float>(i) - 0.5f + t * static_cast<float>(i2 - i),
                static_cast<float>(r) - 0.5f + t * static_cast<float>(r2 - r)};
    };

    // Directed segments with the opaque side on the left: outer outlines run counter-clockwise.
    std::vector<int> next(2 * hCount, -1);
    for (int r = 0; r + 1 < GH; ++r)
        for (int i = 0; i + 1 < GW; ++i) {
            // One bit per opaque corner: 1 bottom left, 2 bottom right, 4 top right, 8 top left.
            // With 0 or 15 no border passes through the cell.
            int c = (inside(i, r) ? 1 : 0) | (inside(i + 1, r) ? 2 : 0) | (inside(i + 1, r + 1) ? 4 : 0) |
                    (inside(i, r + 1) ? 8 : 0);
            if (c == 0 || c == 15) continue;
            int B = hEdge(i, r), T = hEdge(i, r + 1), L = vEdge(i, r), R = vEdge(i + 1, r);
            auto seg = [&](int from, int to) { next[from] = to; };
            // Settles cases 5 and 10, where two opposite corners are opaque and could be joined or
            // separate; the mean of the four samples decides.
            bool centre =
                (value(i, r) + value(i + 1, r) + value(i + 1, r + 1) + value(i, r + 1)) * 0.25f > kThreshold;
            switch (c) {
                case 1:
                    seg(B, L);
                    break;
                case 2:
                    seg(R, B);
                    break;
                case 3:
                    seg(R, L);
                    break;
                case 4:
                    seg(T, R);
                    break;
                case 5:
                    // An opaque centre joins the two corners into a band, so the segments cut off
                    // the transparent corners; otherwise each opaque corner is cut off by itself.
                    if (centre) {
                        seg(B, R);
                        seg(T, L);
                    } else {
                        seg(B, L);
                        seg(T, R);
                    }
                    break;
                case 6:
                    seg(T, B);
                    break;
                case 7:
                    seg(T, L);
                    break;
                case 8:
                    seg(L, T);
                    break;
                case 9:
                    seg(B, T);
                    break;
                case 10:
                    if (centre) {
                        seg(L, B);
                        seg(R, T);
                    } else {
                        seg(R, B);
                        seg(L, T);
                    }
                    break;
                case 11:
                    seg(R, T);
                    break;
                case 12:
                    seg(L, R);
                    break;
                case 13:
                    seg(B, R);
                    break;
                case 14:
                    seg(L, B);
                    break;
                default:
                    break;
            }
        }

    std::vector<Outline> loops;
    std::vector<bool> seen(next.size(), false);
    // Loops start at their lowest edge number, so their order depends only on the picture.
    for (size_t e0 = 0; e0 < next.size(); ++e0) {
        if (next[e0] < 0 || seen[e0]) continue;
        Outline loop;
        int e = static_cast<int>(e0);
        while (e >= 0 && !seen[e]) {
            seen[e] = true;
            loop.push_back(crossing(e));
            e = next[e];
        }
        // The area is in square pixels, so small specks go too: a solid 2 by 2 block on a clear
        // background has its corners cut, measures 3.5 and is dropped.
        if (loop.size() >= 3 && signedArea(loop) >= 4.0f)
            loops.push_back(std::move(loop));  // holes are negative
    }

    std::vector<Outline> out;
    for (size_t a = 0; a < loops.size(); ++a) {
        // An island inside a filled hole adds nothing.
        bool nested = false;
        // Testing one point is enough because traced loops do not cross each other. Holes are
        // already gone from loops, so what surrounds a nested loop is a filled outline.
        for (size_t b = 0; b < loops.size() && !nested; ++b)
            nested = b != a && signedArea(loops[b]) > signedArea(loops[a]) && contains(loops[b], loops[a][0]);
        if (nested) continue;
        // Into the picture's units; the rounding there can fold a nearly touching outline, so a
        // candidate is judged after it.
        auto place = [&](const Outline& pixels) {
            // Pixel coordinates run from 0 to W and 0 to H. With W = 100 and size.x = 2, x = 75
            // becomes (0.75 - 0.5) * 2 = 0.5.
            Outline local;
            for (Vec2 p : pixels)
                local.push_back({(p.x / static_cast<float>(W) - 0.5f) * size.x,
                                 (p.y / static_cast<float>(H) - 0.5f) * size.y});
            return local;
        };
        auto fits = [](const Outline& o) { return o.size() >= 3 && o.size() <= kMaxOutlinePoints && isSimple(o); };
        Outline local;
        // Simplifying can make an outline cross itself, so finer tolerances follow: starting from
        // 1, the tries are 1, 0.5, 0.25 and 0.125.
        for (float tol = tolerancePixels; tol >= tolerancePixels / 8 && local.empty(); tol *= 0.5f) {
            Outline s = place(simplifyClosed(loops[a], tol));
            if (fits(s)) local = std::move(s);
        }
        // The last finer try is the loop with all its points.
        if (local.empty() && fits(place(loops[a]))) local = place(loops[a]);
        // A finely detailed picture: coarser until the outline fits.
        for (float tol = tolerancePixels * 2; local.empty() && tol <= static_cast<float>(W + H); tol *= 2) {
            Outline s = place(simplifyClosed(loops[a], tol));
            if (fits(s)) local = std::move(s);
        }
        // A loop that fits at no tolerance is left out, and the remaining loops are still handled.
        if (local.empty()) continue;
        out.push_back(std::move(local));
    }
    return out;
}

}  // namespace vel::geom
