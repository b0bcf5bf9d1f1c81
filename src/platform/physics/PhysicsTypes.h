#pragma once
// Small value types of the 2D physics layer and how data files spell them.
#include <cstdint>

#include "platform/Describe.h"
#include "platform/Math.h"

namespace vel {

/// How a body moves: pushed by forces and contacts, moved only by its velocity, or not at all.
enum class BodyType : uint8_t { Dynamic, Kinematic, Static };

/// How addForce applies: spread over the next physics step, or as an instant change of momentum.
enum class ForceMode : uint8_t { Force, Impulse };

/// Which degrees of freedom of a body are held still. Combine with |.
enum class RigidbodyConstraints2D : uint8_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr RigidbodyConstraints2D operator~(RigidbodyConstraints2D a) {
    return static_cast<RigidbodyConstraints2D>(~static_cast<uint8_t>(a) & 7);
}
/// True when every flag of `part` is set in `all`.
constexpr bool hasFlags(RigidbodyConstraints2D all, RigidbodyConstraints2D part) {
    return (all & part) == part;
}

/// The axis a capsule stretches along.
enum class CapsuleDirection2D : uint8_t { Vertical, Horizontal };

/// Surface of a collider. Frictions of two colliders mix as sqrt(a × b), bounciness as max(a, b).
struct PhysicsMaterial2D {
    float friction = 0.4f;
    float bounciness = 0.0f;
    constexpr bool operator==(const PhysicsMaterial2D&) const = default;
};

/// An axis-aligned box in world units.
struct Bounds2D {
    Vec2 min;
    Vec2 max;
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    Vec2 extents() const { return size() * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Data spellings: "dynamic" | "kinematic" | "static"; constraints as a list of
// "freezePositionX", "freezePositionY", "freezeRotation", "freezePosition", "freezeAll" (or one
// such string); "vertical" | "horizontal"; a material as {"friction": 0.4, "bounciness": 0}.
void readField(const Json& j, BodyType& out, LoadContext& ctx);
void readField(const Json& j, RigidbodyConstraints2D& out, LoadContext& ctx);
void readField(const Json& j, CapsuleDirection2D& out, LoadContext& ctx);
void readField(const Json& j, PhysicsMaterial2D& out, LoadContext& ctx);

}  // namespace vel
