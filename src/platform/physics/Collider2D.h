#pragma once
// Colliders: the shapes of a body. Contract in docs/physics.md.
//
// A collider belongs to the nearest Rigidbody2D on its object or up its parent chain; without one
// its object gets a static body of its own (shared by that object's colliders). The transform's
// lossy scale scales the shape and a negative scale mirrors it. A collider takes part in the
// simulation while it is enabled and its object is active in the hierarchy.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Describe.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/ShapeGeometry.h"

class b2Fixture;

namespace vel {

class PhysicsWorld;
class Rigidbody2D;
struct BodyLink;

/// Data fields of every collider: "enabled", "isTrigger" (false), "offset" ([0, 0], in the
/// object's local units), "material" ({"friction": 0.4, "bounciness": 0}), "pressMargin" (false).
class Collider2D : public Behaviour {
public:
    Collider2D();

    /// A trigger reports overlaps (onTriggerEnter / onTriggerExit) and pushes nothing.
    bool isTrigger() const { return isTrigger_; }
    /// Turning a collider into a trigger or back ends the contacts it was in, with end reports.
    void setTrigger(bool trigger);

    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);

    /// A grab area grown beyond a picture (a part's touch box): for the pointer it counts as a hit
    /// area, taking a press only where no other collider leads to a handler. Physics is unchanged.
    bool pressMargin() const { return pressMargin_; }
    void setPressMargin(bool margin) { pressMargin_ = margin; }

    const PhysicsMaterial2D& material() const { return material_; }
    void setMaterial(const PhysicsMaterial2D& m);
    float friction() const { return material_.friction; }
    void setFriction(float f);
    float bounciness() const { return material_.bounciness; }
    void setBounciness(float b);

    /// The Rigidbody2D this collider moves with; null when it sits on its object's own static body.
    Rigidbody2D* attachedRigidbody() const;
    /// The world box around the shape as the transforms place it now (also when disabled).
    Bounds2D bounds() const;
    /// The shape's convex pieces in the world as the transforms place it now (also when disabled).
    std::vector<ShapePiece> worldPieces() const;
    /// Whether the shape contains the world point (false while out of the simulation).
    bool overlapPoint(Vec2 worldPoint) const;
    /// Out of the simulation: disabled, object inactive, or not attached.
    bool inSimulation() const { return inSim_; }
    /// Order of creation: ties in every report and query are broken by it.
    uint64_t creationIndex() const { return serial_; }

    void onAttach() override;
    void onDetach() override;
    void onActiveChanged(bool active) override;
    void onEnable() override;
    void onDisable() override;

protected:
    /// Adds this collider's pieces, mapped by `toTarget` from the object's local space.
    virtual void buildPieces(const Affine2& toTarget, PieceBuilder& out) const = 0;
    /// The shape changed: rebuild it now.
    void shapeChanged();

    template <class T>
    static void describeCommon(Describe<T>& d) {
        d.field("isTrigger", static_cast<bool T::*>(&Collider2D::isTrigger_));
        d.field("offset", static_cast<Vec2 T::*>(&Collider2D::offset_));
        d.field("material", static_cast<PhysicsMaterial2D T::*>(&Collider2D::material_));
        d.field("pressMargin", static_cast<bool T::*>(&Collider2D::pressMargin_));
    }

    /// Scale of the local x and y axes under `m` (for radii and capsule widths).
    static Vec2 axisScales(const Affine2& m);

    Vec2 offset_;
    bool pressMargin_ = false;

private:
    friend class PhysicsWorld;
    void refresh();

    bool isTrigger_ = false;
    PhysicsMaterial2D material_;

    uint64_t serial_;
    PhysicsWorld* world_ = nullptr;
    BodyLink* link_ = nullptr;
    bool registered_ = false;
    bool inSim_ = false;
    std::vector<b2Fixture*> fixtures_;
    std::vector<ShapePiece> pieces_;  // in the body's local space, as given to Box2D
    Affine2 relative_;                // object-local to body-local when the pieces were built
    std::vector<uint64_t> chain_;     // object ids up the parent chain, to notice a new parent
    int warnedRejected_ = 0;
};

}  // namespace vel
