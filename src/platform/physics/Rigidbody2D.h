#pragma once
// A rigid body: makes its object and every collider below it (up to the next body) one simulated
// piece. Contract in docs/physics.md.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace vel {

class PhysicsWorld;
struct BodyLink;

/// Data fields: "bodyType" ("dynamic" | "kinematic" | "static"), "isKinematic" (true makes it
/// kinematic whatever bodyType says), "gravityScale" (1), "mass" (1), "velocity" ([0, 0]),
/// "angularVelocity" (degrees per second, 0), "constraints" (list of freeze flags),
/// "linearDrag" (0), "angularDrag" (0.05), "continuousCollision" (false).
/// Every setter takes effect at once, also between physics steps.
class Rigidbody2D final : public Component {
public:
    static void describe(Describe<Rigidbody2D>& d);

    BodyType bodyType() const { return bodyType_; }
    void setBodyType(BodyType type);
    /// Kinematic: moved only by its velocity and its transform, never by forces or contacts.
    bool isKinematic() const { return bodyType_ == BodyType::Kinematic; }
    /// true: kinematic; false: dynamic.
    void setKinematic(bool kinematic);

    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    /// The body's whole mass, however many colliders it has (their shapes spread it).
    float mass() const { return mass_; }
    void setMass(float mass);
    float linearDrag() const { return linearDrag_; }
    void setLinearDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    /// Swept collision tests against other moving bodies, for fast small things.
    bool continuousCollision() const { return continuous_; }
    void setContinuousCollision(bool on);

    /// World units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    /// Degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    RigidbodyConstraints2D constraints() const { return constraints_; }
    /// Frozen axes hold the value they have now; moving the object by hand moves the hold with it.
    void setConstraints(RigidbodyConstraints2D c);

    /// Force: spread over the next physics step (velocity changes by force × step ÷ mass).
    /// Impulse: changes the velocity at once by impulse ÷ mass. Dynamic bodies only.
    void addForce(Vec2 force, ForceMode mode = ForceMode::Force);
    /// Torque in newton-metres over the next step, or an angular impulse at once.
    void addTorque(float torque, ForceMode mode = ForceMode::Force);

    /// The body's world position and angle (degrees), following the transform.
    Vec2 position() const;
    float rotation() const;
    bool isAwake() const;
    void wakeUp();

    void onAttach() override;
    void onDetach() override;
    void onActiveChanged(bool active) override;

private:
    friend class PhysicsWorld;
    void applyMass();
    void applyFreeze();

    BodyType bodyType_ = BodyType::Dynamic;
    bool isKinematicField_ = false;
    float gravityScale_ = 1;
    float mass_ = 1;
    Vec2 velocity_;
    float angularVelocity_ = 0;
    RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
    float linearDrag_ = 0;
    float angularDrag_ = 0.05f;
    bool continuous_ = false;

    PhysicsWorld* world_ = nullptr;
    BodyLink* link_ = nullptr;
    bool detached_ = false;
    Vec2 pendingForce_;
    float pendingTorque_ = 0;
};

}  // namespace vel
