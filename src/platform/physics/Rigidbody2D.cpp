/*
 * Keeps a rigid body's settings in the component and passes changes on to the Box2D body behind
 * link_ when there is one. Without a body the stored fields are the state: setters still record
 * values and getters answer from them. onAttach finds the PhysicsWorld and hands it the component;
 * work that needs more than one Box2D call, such as mass and freezing, goes through that world.
 * Callers work in degrees and Box2D in radians, so angles are converted at this boundary.
 */
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/BodyLink.h"
#include "platform/physics/PhysicsWorld.h"

namespace vel {

namespace {
b2Body* bodyOf(const BodyLink* l) {
    // A null link and a link without a body both give null, so callers test one pointer before
    // choosing between Box2D and the stored fields.
    return l ? l->body : nullptr;
}

// Box2D takes finite numbers only (it asserts on the rest) and is built for a world of a few
// hundred units: a value beyond the world's range is refused with a warning and changes nothing.
bool refused(const Rigidbody2D& rb, const char* what, std::initializer_list<float> values) {
    for (float v : values) {
        // The first bad value ends the check, so a vector with two bad parts logs one warning.
        // Setters call this before they store anything.
        if (inWorldRange(v)) continue;
        char buf[32];
        // to_chars writes no terminating zero, so the text is taken from buf up to end.
        auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        Log::warning(std::string("PHYSICS: refused the ") + what + " " + std::string(buf, end) + " for \"" +
                     rb.gameObject().name + "\" (numbers of the world stay within -100000 to 100000)");
        return true;
    }
    return false;
}
}  // namespace

void Rigidbody2D::describe(Describe<Rigidbody2D>& d) {
    // Fields are bound by member pointer, not through the setters, so loading skips the setters'
    // checks and clamps.
    d.field("bodyType", &Rigidbody2D::bodyType_);
    d.field("isKinematic", &Rigidbody2D::isKinematicField_);
    d.field("gravityScale", &Rigidbody2D::gravityScale_);
    d.field("mass", &Rigidbody2D::mass_);
    d.field("velocity", &Rigidbody2D::velocity_);
    d.field("angularVelocity", &Rigidbody2D::angularVelocity_);
    d.field("constraints", &Rigidbody2D::constraints_);
    d.field("linearDrag", &Rigidbody2D::linearDrag_);
    d.field("angularDrag", &Rigidbody2D::angularDrag_);
    d.field("continuousCollision", &Rigidbody2D::continuous_);
}

void Rigidbody2D::onAttach() {
    // Must come before addBody, which is handed the component with its final type and mass.
    if (isKinematicField_) bodyType_ = BodyType::Kinematic;
    // Repeats setMass's lower bound for a mass that came from data; addForce divides by mass_, so
    // zero must not remain.
    mass_ = std::max(mass_, 1e-6f);
    world_ = &engine().system<PhysicsWorld>();
    world_->addBody(*this);
}

void Rigidbody2D::onDetach() {
    if (world_) world_->removeBody(*this);
    detached_ = true;
}

void Rigidbody2D::onActiveChanged(bool) {
    if (world_) world_->bodyActiveChanged(*this);
}

void Rigidbody2D::setBodyType(BodyType type) {
    if (type == bodyType_) return;
    // Stored before the call because the world is handed only the component, not the new type.
    bodyType_ = type;
    if (world_) world_->bodyTypeChanged(*this);
}

void Rigidbody2D::setKinematic(bool kinematic) {
    setBodyType(kinematic ? BodyType::Kinematic : BodyType::Dynamic);
}

void Rigidbody2D::setGravityScale(float scale) {
    if (refused(*this, "gravity scale", {scale})) return;
    gravityScale_ = scale;
    if (b2Body* b = bodyOf(link_)) {
        b->SetGravityScale(scale);
        // Box2D leaves sleeping bodies out of the step, so a resting body would ignore its new
        // gravity until something else woke it.
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
    }
}

void Rigidbody2D::setMass(float mass) {
    if (refused(*this, "mass", {mass})) return;
    mass_ = std::max(mass, 1e-6f);
    if (world_ && link_) world_->applyMass(*link_);
}

void Rigidbody2D::setLinearDrag(float drag) {
    if (refused(*this, "drag", {drag})) return;
    // Negative drag becomes 0, since negative damping would speed the body up.
    linearDrag_ = std::max(drag, 0.0f);
    if (b2Body* b = bodyOf(link_)) b->SetLinearDamping(linearDrag_);
}

void Rigidbody2D::setAngularDrag(float drag) {
    if (refused(*this, "angular drag", {drag})) return;
    angularDrag_ = std::max(drag, 0.0f);
    if (b2Body* b = bodyOf(link_)) b->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::setContinuousCollision(bool on) {
    continuous_ = on;
    if (b2Body* b = bodyOf(link_)) b->SetBullet(on);
}

Vec2 Rigidbody2D::velocity() const {
    // The simulation changes the speed, so the body's own value wins over velocity_, which holds
    // the last one set.
    if (b2Body* b = bodyOf(link_)) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    return velocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
    if (refused(*this, "velocity", {v.x, v.y})) return;
    // A frozen axis takes no velocity.
    if (hasFlags(constraints_, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
    if (hasFlags(constraints_, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
    velocity_ = v;
    if (b2Body* b = bodyOf(link_)) b->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = bodyOf(link_)) return b->GetAngularVelocity() * kRadToDeg;
    return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (refused(*this, "angular velocity", {degreesPerSecond})) return;
    if (hasFlags(constraints_, RigidbodyConstraints2D::FreezeRotation)) degreesPerSecond = 0;
    angularVelocity_ = degreesPerSecond;
    if (b2Body* b = bodyOf(link_)) b->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::setConstraints(RigidbodyConstraints2D c) {
    constraints_ = c;
    if (b2Body* b = bodyOf(link_)) {
        // Speed already present on a newly frozen axis is cleared and the rest is kept: (3, 4)
        // with FreezePositionX becomes (0, 4).
        b2Vec2 v = b->GetLinearVelocity();
        if (hasFlags(c, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
        if (hasFlags(c, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
        b->SetLinearVelocity(v);
        if (hasFlags(c, RigidbodyConstraints2D::FreezeRotation)) b->SetAngularVelocity(0);
        world_->applyFreeze(*link_);
    }
}

void Rigidbody2D::addForce(Vec2 force, ForceMode mode) {
    // Comes before the range check, so calls on kinematic and static bodies are ignored without a
    // warning.
    if (bodyType_ != BodyType::Dynamic) return;
    if (refused(*this, "force", {force.x, force.y})) return;
    b2Body* b = bodyOf(link_);
    if (mode == ForceMode::Impulse) {
        // Without a body the impulse goes straight into the stored velocity: (6, 0) at mass 2 adds
        // (3, 0). Plain forces add up in pendingForce_ instead.
        if (b)
            b->ApplyLinearImpulseToCenter({force.x, force.y}, true);
        else
            velocity_ += force / mass_;
        return;
    }
    if (b)
        b->ApplyForceToCenter({force.x, force.y}, true);
    else
        pendingForce_ += force;
}

void Rigidbody2D::addTorque(float torque, ForceMode mode) {
    if (bodyType_ != BodyType::Dynamic) return;
    if (refused(*this, "torque", {torque})) return;
    b2Body* b = bodyOf(link_);
    if (!b) {
        if (mode == ForceMode::Force) pendingTorque_ += torque;
        return;
    }
    if (mode == ForceMode::Impulse)
        b->ApplyAngularImpulse(torque, true);
    else
        b->ApplyTorque(torque, true);
}

Vec2 Rigidbody2D::position() const {
    // Runs before the body is read, so that the answer follows the transform.
    if (world_) world_->syncTransforms();
    if (b2Body* b = bodyOf(link_)) return {b->GetPosition().x, b->GetPosition().y};
    return transform().position().xy();
}

float Rigidbody2D::rotation() const {
    if (world_) world_->syncTransforms();
    // Box2D's angle keeps counting past a full turn; wrapping makes 450 degrees read as 90.
    if (b2Body* b = bodyOf(link_)) return wrapDegrees(b->GetAngle() * kRadToDeg);
    return transform().eulerZ();
}

bool Rigidbody2D::isAwake() const {
    b2Body* b = bodyOf(link_);
    return b && b->IsAwake();
}

void Rigidbody2D::wakeUp() {
    if (b2Body* b = bodyOf(link_))
        if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

}  // namespace vel
