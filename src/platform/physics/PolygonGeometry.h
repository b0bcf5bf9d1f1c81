#pragma once
// Outline geometry for polygon colliders: tracing a picture's opaque area, simplifying the outline
// and splitting it into convex pieces Box2D accepts.
#include <vector>

#include "platform/Math.h"

namespace vel {

struct RasterImage;

namespace geom {

using Outline = std::vector<Vec2>;

/// Box2D's limit on the corners of one convex piece.
constexpr int kMaxPieceVertices = 8;
/// Corners one outline may have: splitting costs the square of the corners or more, and no
/// collider needs this many (a traced outline is simplified until it fits).
constexpr size_t kMaxOutlinePoints = 256;
/// Corners closer than this (world units) are one corner; Box2D would weld them anyway.
constexpr float kMinEdgeLength = 0.005f;
/// Pieces smaller than this area, or thinner than kMinThickness, carry nothing worth colliding.
constexpr float kMinPieceArea = 0.000025f;
constexpr float kMinThickness = 0.0025f;

/// Positive for counter-clockwise corners.
float signedArea(const Outline& polygon);
/// True when no two edges of the closed outline cross or touch, other than neighbours at their corner.
bool isSimple(const Outline& polygon);
/// Point in polygon (even-odd rule).
bool contains(const Outline& polygon, Vec2 p);

/// Douglas–Peucker on a closed outline: drops corners closer than `tolerance` to the simplified line.
Outline simplifyClosed(const Outline& loop, float tolerance);

/// Splits a simple polygon (either winding) into convex counter-clockwise pieces of at most
/// `maxVertices` corners (ear clipping, then merging neighbours while the merge stays convex).
/// Every returned piece has passed cleanConvexPiece. An outline of more than kMaxOutlinePoints
/// corners, or with a corner outside the world's range (kWorldLimit), gives no pieces.
std::vector<Outline> convexPieces(const Outline& polygon, int maxVertices = kMaxPieceVertices);

/// Makes a candidate piece ready for Box2D: counter-clockwise, close corners welded, straight
/// corners dropped. False when what is left is not a convex polygon of 3 to 8 corners with at
/// least kMinPieceArea and kMinThickness.
bool cleanConvexPiece(Outline& piece);

/// The outer outlines of a picture's opaque area (alpha above half), in the picture's own units:
/// `size` wide and high, centred on its middle, y up. Holes are filled; islands smaller than four
/// pixels are dropped. Each outline is simplified with `tolerancePixels` (more where that leaves
/// over kMaxOutlinePoints corners) and is simple.
std::vector<Outline> traceAlpha(const RasterImage& image, Vec2 size, float tolerancePixels);

}  // namespace geom
}  // namespace vel
