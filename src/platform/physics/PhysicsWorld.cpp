/*
 * Runs 2D physics on a Box2D world and keeps it in step with the game objects' transforms. A
 * BodyLink ties one game object to one Box2D body, and colliders hang off links and own the
 * fixtures there. A step takes transform changes in, applies area forces, runs the solver, writes
 * moved poses back and compares trigger overlaps with the previous ones; reports to behaviours go
 * out last, when bodies and fixtures may change again. Change stamps keep poses written by the
 * step from being read back as moves. Creation indices order colliders and pairs, so results do
 * not depend on addresses or on Box2D's tree.
 */
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <cmath>

#include "platform/FrameStats.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SpriteLibrary.h"
#include "platform/physics/AreaEffector2D.h"
#include "platform/physics/BodyLink.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PolygonGeometry.h"
#include "platform/physics/Rigidbody2D.h"

namespace vel {

namespace {

// Gives back the pointer that buildFixtures stored as an integer. It stays valid because
// removeCollider destroys the fixtures before the collider leaves the world.
Collider2D* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}
b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 fromB2(b2Vec2 v) {
    return {v.x, v.y};
}

// Dynamic is handled by the default branch, so a value added to the enum becomes a dynamic body
// until it gets a case of its own.
b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

// Binary search for the place, so the list must already be sorted by creation index. Duplicates
// are not looked for: addCollider and moveCollider check first that the collider is not there yet.
void insertByCreation(std::vector<Collider2D*>& list, Collider2D* c) {
    auto it = std::lower_bound(list.begin(), list.end(), c, [](const Collider2D* x, const Collider2D* y) {
        return x->creationIndex() < y->creationIndex();
    });
    list.insert(it, c);
}

template <class T>
void eraseValue(std::vector<T*>& list, const T* v) {
    // Keeps the order of the rest, which insertByCreation needs. A value that is not in the list
    // is ignored.
    auto it = std::find(list.begin(), list.end(), v);
    if (it != list.end()) list.erase(it);
}

// Counts ancestors: 0 for a root object, 1 for its child. writeBack uses it to write parents
// before children.
int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// Box2D lets a resting body sleep through its support vanishing or moving; wake what touches.
void wakeTouching(b2Body* b) {
    if (!b) return;
    // Box2D lists a contact as soon as the padded boxes of two fixtures meet, so near neighbours
    // are woken as well as touching ones. Call this before destroying, disabling or retyping a
    // body, since those empty the list.
    for (b2ContactEdge* e = b->GetContactList(); e; e = e->next)
        if (e->other->GetType() != b2_staticBody) e->other->SetAwake(true);
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

// A query meets a collider once for each of its fixtures. Sorting puts the repeats side by side,
// which std::unique needs to remove them.
void sortByCreation(std::vector<Collider2D*>& v) {
    std::sort(v.begin(), v.end(), [](auto* a, auto* b) { return a->creationIndex() < b->creationIndex(); });
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

// Box2D callbacks only record: bodies and fixtures change after the step.
class PhysicsWorld::Listener final : public b2ContactListener, public b2ContactFilter {
public:
    explicit Listener(PhysicsWorld& w) : w_(w) {}

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        // Overlaps with triggers are the trigger tracker's work; Box2D need not make contacts for them.
        if (a->IsSensor() || b->IsSensor()) return false;
        // The base class applies Box2D's category, mask and group rules. buildFixtures leaves the
        // fixture filter at its defaults, under which any two solid fixtures may collide.
        return b2ContactFilter::ShouldCollide(a, b);
    }

    // Colliders can own several fixtures, so one pair of colliders can have several Box2D contacts
    // at a time. The count in contacts_ folds them together: a box landing across two pieces of
    // one ground collider raises it to 1 and then 2, and just the first begin is reported.
    void BeginContact(b2Contact* contact) override {
        Collider2D* ca = colliderOf(contact->GetFixtureA());
        Collider2D* cb = colliderOf(contact->GetFixtureB());
        if (!ca || !cb || ca == cb) return;
        Contact& ct = w_.contacts_[key(*ca, *cb)];
        if (ct.touching++ > 0) return;
        // The pair was touching when destroyFixtures rebuilt one side for a reshape. This begin
        // continues the old touch, so it clears the mark and reports nothing.
        if (ct.held) {
            ct.held = false;
            return;
        }
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        // The world points are valid only up to pointCount. Two points are averaged, one is used
        // as it is, and with none the position of the first fixture's body stands in.
        b2Vec2 p = n >= 2   ? 0.5f * (wm.points[0] + wm.points[1])
                   : n == 1 ? wm.points[0]
                            : contact->GetFixtureA()->GetBody()->GetPosition();
        // Box2D picks the fixture order by its own rules, so the older collider is put first here.
        // The relative velocity is then the younger's minus the older's: if the older rests and
        // the younger falls at (0, -5), it is (0, -5). deliver relies on this sign.
        bool aFirst = ca->creationIndex() < cb->creationIndex();
        b2Fixture* fa = aFirst ? contact->GetFixtureA() : contact->GetFixtureB();
        b2Fixture* fb = aFirst ? contact->GetFixtureB() : contact->GetFixtureA();
        b2Vec2 rel = fb->GetBody()->GetLinearVelocityFromWorldPoint(p) -
                     fa->GetBody()->GetLinearVelocityFromWorldPoint(p);
        w_.stepCollisions_.push_back(
            {Report::CollisionEnter, aFirst ? ca : cb, aFirst ? cb : ca, fromB2(p), fromB2(rel)});
    }

    // Box2D also calls this while fixtures are destroyed or a body is disabled, so it can run
    // outside a step. The colliders must still exist at that time.
    void EndContact(b2Contact* contact) override {
        Collider2D* ca = colliderOf(contact->GetFixtureA());
        Collider2D* cb = colliderOf(contact->GetFixtureB());
        if (!ca || !cb) return;
        auto it = w_.contacts_.find(key(*ca, *cb));
        if (it == w_.contacts_.end()) return;
        // The entry goes when the last pair of fixtures parts. A held entry stays with a count of
        // 0, so that the next step's BeginContact can pick the touch up again; queueCollisions
        // clears it if that does not happen.
        if (--it->second.touching <= 0) {
            it->second.touching = 0;
            if (!it->second.held) w_.contacts_.erase(it);
        }
    }

private:
    PhysicsWorld& w_;
};

// Puts the smaller index first, so both orders of a pair give one key: colliders 7 and 3 give (3,
// 7) either way.
std::pair<uint64_t, uint64_t> PhysicsWorld::key(const Collider2D& a, const Collider2D& b) {
    uint64_t x = a.creationIndex(), y = b.creationIndex();
    return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

// The listener is made in the initialiser list because createWorld hands its raw pointer to Box2D.
PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), listener_(std::make_unique<Listener>(*this)) {
    createWorld();
}

PhysicsWorld::~PhysicsWorld() {
    // Components still attached (none after an orderly shutdown) must not reach a dead world.
    for (Collider2D* c : colliders_) {
        // The lists and pointers are just cleared, without destroying fixtures one by one, because
        // the world frees its bodies and fixtures as a whole below.
        c->world_ = nullptr;
        c->link_ = nullptr;
        c->registered_ = false;
        c->inSim_ = false;
        c->fixtures_.clear();
    }
    for (auto& l : links_)
        if (l->rigidbody) {
            l->rigidbody->world_ = nullptr;
            l->rigidbody->link_ = nullptr;
        }
    // Freed explicitly while the listener it points to still exists, whatever the order of the
    // members.
    world_.reset();
}

// Called again for each scene, so whatever a fresh world needs must be set here. gravity_ lives
// outside the Box2D world and carries over.
void PhysicsWorld::createWorld() {
    world_ = std::make_unique<b2World>(toB2(gravity_));
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(listener_.get());
    b2BodyDef ground;
    // A default body definition gives a static body at the origin without fixtures. It collides
    // with nothing and serves as the fixed end of the freeze joints.
    ground_ = world_->CreateBody(&ground);
}

Vec2 PhysicsWorld::gravity() const {
    return gravity_;
}

void PhysicsWorld::setGravity(Vec2 g) {
    // Kept besides the world's own copy so that createWorld can give it to the next world.
    // Sleeping dynamic bodies are woken below, since Box2D does not apply gravity to a body while
    // it sleeps.
    gravity_ = g;
    world_->SetGravity(toB2(g));
    for (auto& l : links_)
        if (l->body && l->body->GetType() == b2_dynamicBody) l->body->SetAwake(true);
}

// ---------- scenes ----------

void PhysicsWorld::sceneUnloading() {
    // A fresh Box2D world per scene, so a level plays the same whatever was loaded before it.
    for (auto& l : links_)
        if (l->rigidbody && l->body) {
            // Saved on the component before the world goes, so createBody can start the new body
            // with the same motion. The component holds degrees per second, Box2D radians.
            l->rigidbody->velocity_ = fromB2(l->body->GetLinearVelocity());
            l->rigidbody->angularVelocity_ = l->body->GetAngularVelocity() * kRadToDeg;
        }
    // Queued reports are dropped without being delivered, and no exits are made for the pairs. An
    // overlap that still exists in the new world therefore counts as a new one.
    pairs_.clear();
    pending_.clear();
    contacts_.clear();
    stepCollisions_.clear();
    for (Collider2D* c : colliders_) {
        c->fixtures_.clear();
        c->pieces_.clear();
        c->inSim_ = false;
    }
    for (auto& l : links_) {
        // The pointers are just forgotten, since resetting the world frees bodies and joints. The
        // links and their collider lists stay, and sceneLoaded builds on them.
        l->body = nullptr;
        l->freezeJoint = nullptr;
        l->enabled = false;
    }
    world_.reset();
    createWorld();
    // The largest 64-bit value serves as "nothing seen yet", so the next syncTransforms does not
    // leave at its early return.
    seenEpoch_ = ~0ull;
}

void PhysicsWorld::sceneLoaded() {
    // Bodies of objects kept across the load come back in the new world.
    for (size_t i = 0; i < links_.size(); ++i)
        if (!links_[i]->body) createBody(*links_[i]);
    // Colliders come after the bodies, because refreshCollider builds fixtures only on a link that
    // has a body.
    for (size_t i = 0; i < colliders_.size(); ++i) refreshCollider(*colliders_[i]);
}

// ---------- bodies ----------

void PhysicsWorld::createBody(BodyLink& l) {
    // Builds the Box2D body for a link from its object's transform and, if there is one, its
    // Rigidbody2D; a link without one gets a static body. Fixtures are not made here but come from
    // refreshCollider.
    const Transform& t = l.object->transform();
    Vec3 p = t.position();
    float angle = t.eulerZ();
    b2BodyDef def;
    // A pose outside the world is not handed to Box2D: the definition keeps its default place at
    // the origin with angle 0, and poseInWorld logs the reason.
    if (poseInWorld(l, {p.x, p.y}, angle)) {
        def.position.Set(p.x, p.y);
        def.angle = angle * kDegToRad;
    }
    def.userData.pointer = reinterpret_cast<uintptr_t>(&l);
    if (Rigidbody2D* rb = l.rigidbody) {
        def.type = toB2(rb->bodyType_);
        Vec2 v = rb->velocity_;  // a frozen axis takes no velocity
        if (hasFlags(rb->constraints_, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
        if (hasFlags(rb->constraints_, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
        def.linearVelocity = toB2(v);
        def.angularVelocity = hasFlags(rb->constraints_, RigidbodyConstraints2D::FreezeRotation)
                                  ? 0
                                  : rb->angularVelocity_ * kDegToRad;
        def.gravityScale = rb->gravityScale_;
        def.linearDamping = rb->linearDrag_;
        def.angularDamping = rb->angularDrag_;
        def.fixedRotation = hasFlags(rb->constraints_, RigidbodyConstraints2D::FreezeRotation);
        def.bullet = rb->continuous_;
        // Only a link with a Rigidbody2D follows its object's active state. A static body stays
        // enabled, and its colliders are taken out one by one by refreshCollider.
        def.enabled = l.object->activeInHierarchy();
    } else {
        def.type = b2_staticBody;
    }
    l.body = world_->CreateBody(&def);
    // Must be set before applyFreeze below, which makes no joint for a link that is not enabled.
    l.enabled = def.enabled;
    // Two records are kept. The seen pose is what the transform said and is compared in
    // syncTransforms; the sim pose is what the body holds and is compared in writeBack. They
    // differ when the transform lies outside the world.
    l.seenPos = {p.x, p.y};
    l.seenAngle = angle;
    l.simPos = l.body->GetPosition();
    l.simAngle = l.body->GetAngle();
    if (Rigidbody2D* rb = l.rigidbody) {
        applyMass(l);
        applyFreeze(l);
        if (rb->pendingForce_.x != 0 || rb->pendingForce_.y != 0)
            l.body->ApplyForceToCenter(toB2(rb->pendingForce_), true);
        if (rb->pendingTorque_ != 0) l.body->ApplyTorque(rb->pendingTorque_, true);
        // Cleared once applied, so a body made again after a scene load does not get the same push
        // twice.
        rb->pendingForce_ = {};
        rb->pendingTorque_ = 0;
    }
}

void PhysicsWorld::addBody(Rigidbody2D& rb) {
    // A second attach does nothing, and a body that removeBody has marked detached cannot come
    // back.
    if (rb.link_ || rb.detached_) return;
    rb.world_ = this;
    auto owned = std::make_unique<BodyLink>();
    BodyLink& l = *owned;
    l.object = &rb.gameObject();
    l.rigidbody = &rb;
    l.serial = linkSerial_++;
    // Set before the colliders are resolved below. resolveLink attaches any body it finds without
    // a link and would otherwise call addBody for this one again.
    rb.link_ = &l;
    // The link is held by pointer so that its address survives growth of links_: colliders, the
    // rigidbody and Box2D's user data all keep raw pointers to it.
    links_.push_back(std::move(owned));
    rigidLinks_.push_back(&l);
    createBody(l);
    // Colliders below that sat on a farther body, or on their object's own static body, join this one.
    for (Collider2D* c : rb.gameObject().getComponentsInChildren<Collider2D>()) {
        // An unregistered collider finds its own link in addCollider. A registered one with a
        // nearer body of its own resolves to that body and stays where it is.
        if (!c->registered_) continue;
        BodyLink* to = resolveLink(*c, nullptr);
        if (to != c->link_) moveCollider(*c, to);
    }
}

void PhysicsWorld::removeBody(Rigidbody2D& rb) {
    BodyLink* l = rb.link_;
    if (!l) return;
    // Set first, so that resolveLink passes over this body while its colliders look for a new
    // home.
    rb.detached_ = true;
    // A copy, because moveCollider erases from the link's own list during the loop.
    std::vector<Collider2D*> cols = l->colliders;
    // A collider whose object is being destroyed gets no link, which saves making a static body
    // for it. The others go to the next body up the hierarchy or to a static body on their own
    // object.
    for (Collider2D* c : cols)
        moveCollider(*c, c->gameObject().destroying() ? nullptr : resolveLink(*c, &rb));
    if (l->body) {
        l->rigidbody->velocity_ = fromB2(l->body->GetLinearVelocity());
        wakeTouching(l->body);
        world_->DestroyBody(l->body);  // its freeze joint goes with it
    }
    rb.link_ = nullptr;
    // The raw pointer leaves rigidLinks_ before the erase from links_ frees the link. After that l
    // must not be used.
    rigidLinks_.erase(std::remove(rigidLinks_.begin(), rigidLinks_.end(), l), rigidLinks_.end());
    auto it = std::find_if(links_.begin(), links_.end(), [l](auto& p) { return p.get() == l; });
    if (it != links_.end()) links_.erase(it);
}

void PhysicsWorld::bodyActiveChanged(Rigidbody2D& rb) {
    if (rb.link_) refreshBody(*rb.link_);
}

// Follows the object's active state and does nothing if the body already matches it.
void PhysicsWorld::refreshBody(BodyLink& l) {
    if (!l.body || !l.rigidbody) return;
    bool want = l.object->activeInHierarchy();
    if (want == l.enabled) return;
    if (want) {
        // It may have been moved while inactive.
        const Transform& t = l.object->transform();
        Vec3 p = t.position();
        l.seenPos = {p.x, p.y};
        l.seenAngle = t.eulerZ();
        // Moved while still disabled and enabled afterwards, so the body enters the collision tree
        // at its new place and not at the one it had when it was switched off.
        if (poseInWorld(l, l.seenPos, l.seenAngle)) l.body->SetTransform(toB2(l.seenPos), l.seenAngle * kDegToRad);
        l.simPos = l.body->GetPosition();
        l.simAngle = l.body->GetAngle();
        l.body->SetEnabled(true);
        l.enabled = true;
    } else {
        // Woken first, because disabling a body destroys its contacts and with them the list of
        // neighbours.
        wakeTouching(l.body);
        l.body->SetEnabled(false);
        l.enabled = false;
    }
    // Runs after l.enabled is set either way: it makes the freeze joint for an enabled body and
    // removes it for a disabled one.
    applyFreeze(l);
}

void PhysicsWorld::bodyTypeChanged(Rigidbody2D& rb) {
    BodyLink* l = rb.link_;
    if (!l || !l->body) return;
    // Before SetType, which drops the body's contacts. SetType also recomputes the mass from the
    // shapes, so the component's mass has to be applied again after it.
    wakeTouching(l->body);
    l->body->SetType(toB2(rb.bodyType_));
    applyMass(*l);
    applyFreeze(*l);
}

// Gives a dynamic body the component's mass whatever the size of its shapes. It must run again
// after anything that makes Box2D recompute mass data, such as adding or removing fixtures,
// SetType or SetFixedRotation.
void PhysicsWorld::applyMass(BodyLink& l) {
    Rigidbody2D* rb = l.rigidbody;
    b2Body* b = l.body;
    if (!rb || !b || b->GetType() != b2_dynamicBody) return;
    // The shapes (density 1) give the centre and the spread; the body's mass is set as a whole.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    // The floor keeps the mass above zero, since Box2D replaces a mass of 0 or less with 1.
    float mass = std::max(rb->mass_, 1e-6f);
    float k = md.mass > 0 ? mass / md.mass : 0;
    // Box2D gives inertia about the body's origin. The part due to the centre's offset is taken
    // off, the rest scaled, and the offset put back with the new mass. A 2 by 1 box centred at (1,
    // 0) has mass 2 and inertia 2.83; for mass 6, k is 3, the centred part goes from 0.83 to 2.5,
    // and md.I becomes 2.5 + 6 = 8.5. Without shapes it ends as 0.
    float centred = (md.I - md.mass * b2Dot(md.center, md.center)) * k;
    md.mass = mass;
    md.I = centred > 0 ? centred + mass * b2Dot(md.center, md.center) : 0;
    b->SetMassData(&md);
}

// Drops the old joint and makes a new one at the body's present position, so it can be called
// after any change of place, type, constraints or enabled state.
void PhysicsWorld::applyFreeze(BodyLink& l) {
    Rigidbody2D* rb = l.rigidbody;
    b2Body* b = l.body;
    if (!rb || !b) return;
    if (l.freezeJoint) {
        world_->DestroyJoint(l.freezeJoint);
        l.freezeJoint = nullptr;
    }
    bool fr = hasFlags(rb->constraints_, RigidbodyConstraints2D::FreezeRotation);
    if (b->IsFixedRotation() != fr) {
        b->SetFixedRotation(fr);
        // SetFixedRotation makes Box2D recompute the mass from the shapes, which would lose the
        // component's mass.
        applyMass(l);
    }
    bool fx = hasFlags(rb->constraints_, RigidbodyConstraints2D::FreezePositionX);
    bool fy = hasFlags(rb->constraints_, RigidbodyConstraints2D::FreezePositionY);
    // Recorded even when no joint is made. physicsStep puts frozen axes back to this value after
    // the solver has run.
    l.freezeAnchor = fromB2(b->GetPosition());
    if (!(fx || fy) || !l.enabled || b->GetType() != b2_dynamicBody) return;
    // A joint to the ground holds the axis inside the solver, so whatever hits the body meets a wall.
    if (fx && fy) {
        // A revolute joint pins the point and leaves the body free to turn; rotation is frozen
        // separately by the fixed rotation flag.
        b2RevoluteJointDef jd;
        jd.Initialize(ground_, b, b->GetPosition());
        l.freezeJoint = world_->CreateJoint(&jd);
    } else {
        b2WheelJointDef jd;
        // A wheel joint lets the body slide along its axis and turn, and holds it across the axis.
        // Freezing x therefore uses the axis (0, 1). With stiffness and damping at 0 there is no
        // spring along the free direction.
        jd.Initialize(ground_, b, b->GetPosition(), fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
        jd.stiffness = 0;
        jd.damping = 0;
        l.freezeJoint = world_->CreateJoint(&jd);
    }
}

bool PhysicsWorld::poseInWorld(BodyLink& l, Vec2 pos, float angleDeg) {
    // Also guards Box2D against an angle that is infinite or not a number.
    bool inside = inWorldRange(pos.x) && inWorldRange(pos.y) && std::isfinite(angleDeg);
    // Warns on the way out and not on each later look, since outsideWorld remembers the state.
    // Coming back inside clears it, so leaving again warns again.
    if (!inside && !l.outsideWorld)
        Log::warning("PHYSICS: \"" + l.object->name + "\" was moved outside the world (position " +
                     std::to_string(pos.x) + " " + std::to_string(pos.y) + ", angle " + std::to_string(angleDeg) +
                     "); its body stays where it was");
    l.outsideWorld = !inside;
    return inside;
}

// Moves a body to where its transform was put. A pose outside the world is refused and the body
// stays put.
void PhysicsWorld::teleport(BodyLink& l, Vec2 pos, float angleDeg, bool movePos, bool turn) {
    if (!poseInWorld(l, pos, angleDeg)) return;
    b2Body* b = l.body;
    // Just the part that changed is taken from the transform. The other keeps the body's own
    // value, so a plain move does not push the angle through a conversion to degrees and back.
    b2Vec2 p = movePos ? toB2(pos) : b->GetPosition();
    float a = turn ? angleDeg * kDegToRad : b->GetAngle();
    wakeTouching(b);
    // stepBegun_ is above 0 only inside a measured step, so moves caused by queries between steps
    // are not counted.
    if (cost_ && stepBegun_ > 0) {
        // Any program moving this body by hand hands Box2D the move: Box2D's share of the step.
        const double t = FrameStats::now();
        b->SetTransform(p, a);
        cost_->moves += FrameStats::now() - t;
        // The time between two clock reads already contains about one of them, so one read is left
        // over as overhead of the step.
        ++stepClockReads_;
    } else {
        b->SetTransform(p, a);
    }
    // Taken from the body after the move, so writeBack does not mistake the teleport for motion
    // from the solver.
    l.simPos = b->GetPosition();
    l.simAngle = b->GetAngle();
    // The freeze joint and anchor still hold the old place and would pull the body back, so they
    // are made anew at the new one.
    if (movePos && l.rigidbody && l.rigidbody->constraints_ != RigidbodyConstraints2D::None) applyFreeze(l);
}

// ---------- colliders ----------

BodyLink& PhysicsWorld::staticLinkFor(GameObject& obj) {
    // One static body per object is shared by its colliders that have no Rigidbody2D above them.
    // dropLinkIfEmpty removes it when the last of them leaves.
    for (auto& l : links_)
        if (!l->rigidbody && l->object == &obj) return *l;
    auto owned = std::make_unique<BodyLink>();
    BodyLink& l = *owned;
    l.object = &obj;
    l.serial = linkSerial_++;
    links_.push_back(std::move(owned));
    createBody(l);
    l.enabled = true;
    return l;
}

// Walks from the collider's object towards the root and takes the first Rigidbody2D that is
// neither detached nor the one to ignore. With none found, the collider gets a static body on its
// own object, so the result is not null.
BodyLink* PhysicsWorld::resolveLink(Collider2D& c, const Rigidbody2D* ignoring) {
    for (GameObject* o = &c.gameObject(); o; o = o->parent())
        for (auto& comp : o->components()) {
            auto* rb = dynamic_cast<Rigidbody2D*>(comp.get());
            if (!rb || rb == ignoring || rb->detached_) continue;
            if (!rb->link_) {
                // A body listed after the collider on its object, not attached yet: attach it now.
                if (!o->live()) continue;
                addBody(*rb);
            }
            return rb->link_;
        }
    return &staticLinkFor(c.gameObject());
}

// Applies to static links alone; a link with a Rigidbody2D lives until removeBody. The erase frees
// the link, so callers must not use the pointer afterwards.
void PhysicsWorld::dropLinkIfEmpty(BodyLink* l) {
    if (!l || l->rigidbody || !l->colliders.empty()) return;
    if (l->body) world_->DestroyBody(l->body);
    auto it = std::find_if(links_.begin(), links_.end(), [l](auto& p) { return p.get() == l; });
    if (it != links_.end()) links_.erase(it);
}

// Takes a collider from one link to another, or to none when to is null. Overlaps it had are ended
// with queued exits, and the next trigger look reports those it still has as new.
void PhysicsWorld::moveCollider(Collider2D& c, BodyLink* to) {
    if (c.link_ == to) return;
    if (c.inSim_) {
        endPairs(c, pending_);
        destroyFixtures(c, false);
        c.inSim_ = false;
    }
    BodyLink* from = c.link_;
    if (from) {
        eraseValue(from->colliders, &c);
        applyMass(*from);
    }
    // Changed only after the old fixtures are gone, because destroyFixtures reaches their body
    // through c.link_.
    c.link_ = to;
    if (to) {
        insertByCreation(to->colliders, &c);
        refreshCollider(c);
    }
    // Last, because it may free the old link.
    dropLinkIfEmpty(from);
}

void PhysicsWorld::addCollider(Collider2D& c) {
    if (c.registered_) return;
    c.world_ = this;
    insertByCreation(colliders_, &c);
    BodyLink* l = resolveLink(c, nullptr);
    // Set only after resolveLink. Resolving may attach a body, and addBody moves the registered
    // colliders below it, while this one has no link or fixtures yet.
    c.registered_ = true;
    // The ids from the object up to its root as they are now. syncTransforms compares them later
    // to notice a new parent.
    c.chain_ = chainOf(c.gameObject());
    c.link_ = l;
    insertByCreation(l->colliders, &c);
    refreshCollider(c);
}

void PhysicsWorld::removeCollider(Collider2D& c) {
    if (!c.registered_) return;
    c.registered_ = false;  // nothing a report handler does may put it back
    // Collected apart from pending_, since queued reports hold raw pointers and this collider may
    // be gone before the next delivery.
    std::vector<Report> ends;
    endPairs(c, ends);
    if (c.inSim_) destroyFixtures(c, false);
    c.inSim_ = false;
    // A contact held over from a reshape outlives its fixtures, so entries are removed here by
    // creation index as well.
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (it->first.first == c.creationIndex() || it->first.second == c.creationIndex())
            it = contacts_.erase(it);
        else
            ++it;
    }
    // Delivered while the collider still exists; its link is still known, so its body's object hears too.
    deliverNowFor(c, std::move(ends));
    // Read after the delivery: a handler that removed the body has already moved this collider to
    // another link.
    BodyLink* from = c.link_;
    if (from) {
        eraseValue(from->colliders, &c);
        applyMass(*from);
    }
    c.link_ = nullptr;
    eraseValue(colliders_, &c);
    dropLinkIfEmpty(from);
}

// Decides whether a collider has fixtures, from its registration, link, enabled flag and active
// object. Calling it when nothing changed has no effect, so callers need not check first.
void PhysicsWorld::refreshCollider(Collider2D& c) {
    bool want =
        c.registered_ && c.link_ && c.link_->body && c.enabled() && c.gameObject().activeInHierarchy();
    if (want == c.inSim_) return;
    if (want) {
        buildFixtures(c);
        c.inSim_ = true;
    } else {
        endPairs(c, pending_);
        destroyFixtures(c, false);
        c.inSim_ = false;
    }
}

void PhysicsWorld::colliderStateChanged(Collider2D& c) {
    refreshCollider(c);
}

std::vector<uint64_t> PhysicsWorld::chainOf(const GameObject& obj) const {
    std::vector<uint64_t> ids;
    for (const GameObject* o = &obj; o; o = o->parent()) ids.push_back(o->id());
    return ids;
}

Affine2 PhysicsWorld::relativeAffine(const Collider2D& c) const {
    const Transform& t = c.link_->object->transform();
    Vec3 p = t.position();
    return relativeAffine(c, {p.x, p.y}, t.eulerZ());
}

// Gives the collider's placement in the body's frame. The body's inverse holds position and turn
// but no scale, so scale stays in the result and goes into the shapes. With a body at (10, 0),
// unturned, and a collider object at (12, 0), the offset is (2, 0).
Affine2 PhysicsWorld::relativeAffine(const Collider2D& c, Vec2 bodyPos, float bodyAngleDeg) const {
    return Affine2::compose(Affine2::inversePose(bodyPos, bodyAngleDeg * kDegToRad),
                            worldAffine(c.gameObject()));
}

// Needs a link with a body, and a collider whose old fixtures are already destroyed, because new
// ones are appended to the list.
void PhysicsWorld::buildFixtures(Collider2D& c) {
    BodyLink& l = *c.link_;
    c.relative_ = relativeAffine(c);
    c.pieces_.clear();
    PieceBuilder pb{c.pieces_};
    c.buildPieces(c.relative_, pb);
    // Logged when the number of rejected pieces differs from the last build, so a collider that is
    // rebuilt again and again does not repeat the same warning.
    if (pb.rejected > 0 && pb.rejected != c.warnedRejected_)
        Log::warning("PHYSICS: " + std::to_string(pb.rejected) + " piece(s) of " + c.typeInfo().name +
                     " on \"" + c.gameObject().name + "\" too small, too thin or too large to collide; left out");
    c.warnedRejected_ = pb.rejected;
    // One fixture per piece in the same order, so fixtures_[i] belongs to pieces_[i]; reshape
    // depends on that. CreateFixture copies the shape, which is why locals will do.
    for (const ShapePiece& piece : c.pieces_) {
        b2CircleShape circle;
        b2PolygonShape poly;
        b2FixtureDef fd;
        if (piece.circle) {
            circle.m_p = toB2(piece.center);
            circle.m_radius = piece.radius;
            fd.shape = &circle;
        } else {
            b2Vec2 v[b2_maxPolygonVertices];
            for (int i = 0; i < piece.count; ++i) v[i] = toB2(piece.points[i]);
            poly.Set(v, piece.count);
            fd.shape = &poly;
        }
        // The same density for every fixture, triggers included. applyMass later scales the total
        // to the component's mass.
        fd.density = 1;
        fd.friction = c.material_.friction;
        fd.restitution = c.material_.bounciness;
        fd.isSensor = c.isTrigger_;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixtures_.push_back(l.body->CreateFixture(&fd));
    }
    // A new stamp tells trackTriggers that the shape differs even if the body has not moved.
    c.shapeStamp_ = ++shapeEpoch_;
    applyMass(l);
}

void PhysicsWorld::destroyFixtures(Collider2D& c, bool holdContacts) {
    // Marked before anything is destroyed: DestroyFixture runs EndContact, which erases an entry
    // at zero unless it is held.
    if (holdContacts)
        for (auto& [k, ct] : contacts_)
            if ((k.first == c.creationIndex() || k.second == c.creationIndex()) && ct.touching > 0) {
                ct.held = true;
                anyHeld_ = true;
            }
    if (c.link_ && c.link_->body) {
        if (!c.fixtures_.empty()) wakeTouching(c.link_->body);
        for (b2Fixture* f : c.fixtures_) c.link_->body->DestroyFixture(f);
    }
    c.fixtures_.clear();
    c.pieces_.clear();
    c.shapeStamp_ = ++shapeEpoch_;
    if (c.link_) applyMass(*c.link_);
}

// Fits the shapes of a collider in the simulation to its present placement. It changes them in
// place when it can, which keeps Box2D's contacts, and rebuilds them otherwise.
void PhysicsWorld::reshape(Collider2D& c) {
    BodyLink& l = *c.link_;
    Affine2 rel = relativeAffine(c);
    std::vector<ShapePiece> pieces;
    PieceBuilder pb{pieces};
    c.buildPieces(rel, pb);
    // In place needs as many new pieces as old ones and as fixtures, each with the layout it had.
    // The loop stops at the first difference.
    bool same = pieces.size() == c.pieces_.size() && pieces.size() == c.fixtures_.size();
    for (size_t i = 0; same && i < pieces.size(); ++i) same = pieces[i].sameLayout(c.pieces_[i]);
    if (!same) {
        // A new layout needs new fixtures; a touch that goes on is not a new collision.
        destroyFixtures(c, true);
        buildFixtures(c);
        return;
    }
    // Same layout: Box2D allows changing a shape in place while its corner count stays.
    c.relative_ = rel;
    for (size_t i = 0; i < pieces.size(); ++i) {
        b2Shape* s = c.fixtures_[i]->GetShape();
        if (pieces[i].circle) {
            auto* cs = static_cast<b2CircleShape*>(s);
            cs->m_p = toB2(pieces[i].center);
            cs->m_radius = pieces[i].radius;
        } else {
            b2Vec2 v[b2_maxPolygonVertices];
            for (int k = 0; k < pieces[i].count; ++k) v[k] = toB2(pieces[i].points[k]);
            // Set works out the polygon's normals and centre again, so writing the corners alone
            // would not be enough.
            static_cast<b2PolygonShape*>(s)->Set(v, pieces[i].count);
        }
    }
    c.pieces_ = std::move(pieces);
    c.shapeStamp_ = ++shapeEpoch_;
    // Same pose again: refreshes the fixtures' broad-phase boxes.
    wakeTouching(l.body);
    l.body->SetTransform(l.body->GetPosition(), l.body->GetAngle());
    applyMass(l);
}

// Nothing to do for a collider outside the simulation: buildFixtures reads its present shape when
// it comes in.
void PhysicsWorld::colliderShapeChanged(Collider2D& c) {
    if (c.registered_ && c.inSim_) reshape(c);
}

// Rebuilt instead of switching the sensor flag on the fixtures, so contacts made while it was
// solid end and ShouldCollide is asked again. Contacts are not held, so a touch after turning
// solid again is a new collision.
void PhysicsWorld::colliderTriggerChanged(Collider2D& c) {
    if (!c.registered_ || !c.inSim_) return;
    endPairs(c, pending_);
    destroyFixtures(c, false);
    buildFixtures(c);
}

void PhysicsWorld::colliderMaterialChanged(Collider2D& c) {
    if (!c.registered_ || !c.inSim_) return;
    for (b2Fixture* f : c.fixtures_) {
        f->SetFriction(c.material_.friction);
        f->SetRestitution(c.material_.bounciness);
    }
    // Touching contacts mixed the old values when they began.
    for (b2ContactEdge* e = c.link_->body->GetContactList(); e; e = e->next) {
        b2Contact* k = e->contact;
        if (colliderOf(k->GetFixtureA()) == &c || colliderOf(k->GetFixtureB()) == &c) {
            k->ResetFriction();
            k->ResetRestitution();
            if (e->other->GetType() != b2_staticBody) e->other->SetAwake(true);  // a resting pile must notice
        }
    }
    if (c.link_->body->GetType() != b2_staticBody) c.link_->body->SetAwake(true);
}

// ---------- effectors ----------

void PhysicsWorld::addEffector(AreaEffector2D& e) {
    // Adding the same effector twice would apply its force twice, so a repeat is ignored.
    if (std::find(effectors_.begin(), effectors_.end(), &e) == effectors_.end()) effectors_.push_back(&e);
}

void PhysicsWorld::removeEffector(AreaEffector2D& e) {
    eraseValue(effectors_, &e);
}

void PhysicsWorld::applyEffectors() {
    // The bodies in a force area are those the trigger tracker found there after the last step.
    std::vector<BodyLink*> hit;
    for (size_t i = 0; i < effectors_.size(); ++i) {
        AreaEffector2D* e = effectors_[i];
        if (!e->isActiveAndEnabled() || e->forceMagnitude == 0) continue;
        hit.clear();
        for (const Pair& p : pairs_) {
            // The area is the side of the pair that sits on the effector's own object; other
            // trigger pairs give null and are skipped.
            Collider2D* area = &p.a->gameObject() == &e->gameObject()   ? p.a
                               : &p.b->gameObject() == &e->gameObject() ? p.b
                                                                        : nullptr;
            if (!area || !area->isTrigger_ || !area->inSim_) continue;
            Collider2D* other = area == p.a ? p.b : p.a;
            if (!e->affectsLayer(other->gameObject().layer)) continue;
            BodyLink* l = other->link_;
            // Each dynamic body is taken once, however many of its colliders lie in the area:
            // three colliders inside still mean one push. The area's own body is left out.
            if (l && l != area->link_ && l->rigidbody && l->body && l->body->GetType() == b2_dynamicBody &&
                std::find(hit.begin(), hit.end(), l) == hit.end())
                hit.push_back(l);
        }
        b2Vec2 f = toB2(e->worldForce());
        for (BodyLink* l : hit) l->body->ApplyForceToCenter(f, true);
    }
}

// ---------- the step ----------

void PhysicsWorld::syncTransforms() {
    // The epoch is shared by all transforms. If it stands where the last look left it, no
    // transform has changed and the whole walk is skipped.
    const uint64_t epoch = Transform::changeEpoch();
    if (epoch == seenEpoch_) return;
    // Only what changed since it was last looked at (itself or up its chain) can have moved.
    for (size_t i = 0; i < links_.size(); ++i) {
        BodyLink& l = *links_[i];
        if (!l.body || !l.enabled) continue;
        const Transform& t = l.object->transform();
        if (t.chainStamp() <= l.seenStamp) continue;
        l.seenStamp = epoch;
        Vec3 p = t.position();
        Vec2 pos{p.x, p.y};
        float angle = t.eulerZ();
        // A newer stamp does not prove a new pose, as a parent may have changed without moving
        // this object. The exact comparison leaves such a body alone and asleep.
        bool moved = !(pos == l.seenPos), turned = angle != l.seenAngle;
        if (!moved && !turned) continue;
        const bool wasOutside = l.outsideWorld;
        teleport(l, pos, angle, moved, turned);
        // Forces a look at the body's colliders below, even where their own stamps say that
        // nothing changed.
        if (wasOutside && !l.outsideWorld) l.backInWorldStamp = epoch;
        // Stored even if teleport refused the pose, so the same outside pose is not tried again at
        // each change elsewhere.
        l.seenPos = pos;
        l.seenAngle = angle;
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider2D& c = *colliders_[i];
        if (!c.registered_ || !c.link_) continue;
        // On a root object's own body, only its scale or a new parent changes the collider's place
        // on the body; elsewhere, any change up the chain may.
        const GameObject& obj = c.gameObject();
        const bool onOwnRootBody = c.link_->object == &obj && !obj.parent();
        // A body back from outside the world moved away from where its shapes were placed.
        if ((onOwnRootBody ? obj.transform().scaleStamp() : obj.transform().chainStamp()) <= c.seenStamp_ &&
            c.link_->backInWorldStamp != epoch)
            continue;
        c.seenStamp_ = epoch;
        // A new parent may put the collider on another body.
        bool sameChain = true;
        // Compares the stored ids with the present ancestors. With {5, 2} stored, a new parent 9
        // differs at k = 1, while an object made a root matches but ends at k = 1 against a length
        // of 2.
        size_t k = 0;
        for (const GameObject* o = &c.gameObject(); o && sameChain; o = o->parent(), ++k)
            sameChain = k < c.chain_.size() && c.chain_[k] == o->id();
        if (!sameChain || k != c.chain_.size()) {
            c.chain_ = chainOf(c.gameObject());
            BodyLink* to = resolveLink(c, nullptr);
            if (to != c.link_) {
                // moveCollider builds the fixtures for the new body at the present placement, so
                // the reshape check below is not needed.
                moveCollider(c, to);
                continue;
            }
        }
        // The body's pose was brought up to date above (a collider in the simulation has an active body).
        // A body left behind by a transform outside the world keeps its shapes as they were.
        if (c.inSim_ && !c.link_->outsideWorld &&
            !relativeAffine(c, c.link_->seenPos, c.link_->seenAngle).near(c.relative_, 1e-5f))
            reshape(c);
    }
    seenEpoch_ = epoch;
}

void PhysicsWorld::writeBack() {
    std::vector<Moved>& moved = movedScratch_;
    moved.clear();
    bool nested = false;
    for (BodyLink* lp : rigidLinks_) {
        BodyLink& l = *lp;
        if (!l.rigidbody || !l.body || !l.enabled) continue;
        b2Body* b = l.body;
        // Asleep or not: a body put to sleep by this step still moved in it.
        if (b->GetType() == b2_staticBody) continue;
        // Exact comparison with the pose the body had at the last write or teleport. Bodies that
        // did not move leave their transforms and change stamps untouched.
        if (b->GetPosition() == l.simPos && b->GetAngle() == l.simAngle) continue;
        int d = l.object->parent() ? depthOf(*l.object) : 0;
        nested = nested || d > 0;
        moved.push_back({&l, d});
    }
    // World to local goes through the parent, so parents are written first.
    if (nested)
        std::stable_sort(moved.begin(), moved.end(), [](auto& a, auto& b) { return a.depth < b.depth; });
    for (auto& m : moved) {
        BodyLink& l = *m.link;
        b2Vec2 p = l.body->GetPosition();
        float deg = wrapDegrees(l.body->GetAngle() * kRadToDeg);
        Transform& t = l.object->transform();
        // For a root object local and world are the same, so the local values are set directly,
        // keeping z and the other two angles.
        if (m.depth == 0) {
            Vec3 lp = t.localPosition();
            t.setLocalPosition({p.x, p.y, lp.z});
            Vec3 e = t.localEulerAngles();
            t.setLocalEulerAngles({e.x, e.y, deg});
            l.seenPos = {p.x, p.y};
            l.seenAngle = wrapDegrees(deg);
        } else {
            t.setPosition({p.x, p.y, t.position().z});
            t.setEulerZ(deg);
            // Read back, because going through the parent's transform can round. syncTransforms
            // compares exactly and would take a rounding difference for a move by hand.
            Vec3 w = t.position();
            l.seenPos = {w.x, w.y};
            l.seenAngle = t.eulerZ();
        }
        l.simPos = p;
        l.simAngle = l.body->GetAngle();
        l.seenStamp = Transform::changeEpoch();  // what was just written is what the body holds
        // A root body's colliders keep their place on it however it moves (under a parent, a
        // turn could shear them through an uneven scale: those are looked at again).
        if (!l.object->parent())
            for (Collider2D* c : l.colliders) c->seenStamp_ = l.seenStamp;
    }
    // Takes in the writes above, so that they alone do not send the next syncTransforms through
    // all links.
    seenEpoch_ = Transform::changeEpoch();
}

template <class Fn>
void PhysicsWorld::forEachCandidate(size_t self, Fn&& fn) {
    // Colliders of other bodies whose fixtures' boxes meet those of sim_[self], in creation order.
    // In a scene of a few dozen colliders, comparing the boxes one by one beats walking the tree.
    const SimCollider& me = sim_[self];
    Collider2D& c = *me.collider;
    if (sim_.size() <= kFewColliders) {
        for (size_t i = 0; i < sim_.size(); ++i) {
            const SimCollider& o = sim_[i];
            // The list holds one box per collider around all its fixtures, so most pairs fall out
            // here before single fixtures are compared.
            if (i == self || o.body == me.body || !me.meets(o)) continue;
            bool meet = me.single && o.single;  // one fixture each: their boxes are the fixtures'
            for (size_t f = 0; !meet && f < c.fixtures_.size(); ++f)
                for (b2Fixture* g : o.collider->fixtures_)
                    if (b2TestOverlap(c.fixtures_[f]->GetAABB(0), g->GetAABB(0))) {
                        meet = true;
                        break;
                    }
            if (meet) fn(*o.collider);
        }
        return;
    }
    for (Collider2D* o : treeOverlaps(c, false)) fn(*o);
}

// The result lives in foundScratch_ and is overwritten by the next call, so finish with it first.
// With exact set the shapes themselves must overlap, otherwise the fixtures' boxes are enough.
const std::vector<Collider2D*>& PhysicsWorld::treeOverlaps(Collider2D& c, bool exact) {
    struct Query final : b2QueryCallback {
        explicit Query(std::vector<Collider2D*>& v) : found(v) { found.clear(); }
        b2Fixture* f = nullptr;
        Collider2D* self = nullptr;
        bool exact = false;
        std::vector<Collider2D*>& found;
        bool ReportFixture(b2Fixture* g) override {
            Collider2D* o = colliderOf(g);
            // Returning true asks Box2D to go on with the query, so true here means "skip this
            // one". Fixtures on the same body are not neighbours.
            if (!o || o == self || g->GetBody() == f->GetBody()) return true;
            if (std::find(found.begin(), found.end(), o) != found.end()) return true;
            // The tree holds padded boxes; the fixtures' own boxes rule most candidates out cheaply.
            if (!b2TestOverlap(f->GetAABB(0), g->GetAABB(0))) return true;
            if (!exact || b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                                        g->GetBody()->GetTransform()))
                found.push_back(o);
            return true;
        }
    } q(foundScratch_);
    q.self = &c;
    q.exact = exact;
    for (b2Fixture* f : c.fixtures_) {
        q.f = f;
        world_->QueryAABB(&q, f->GetAABB(0));
    }
    sortByCreation(q.found);
    return q.found;
}

template <class Fn>
void PhysicsWorld::forEachOverlap(Collider2D& c, Fn&& fn) {
    for (Collider2D* o : treeOverlaps(c, true)) fn(*o);
}

namespace {
// Exact on purpose: any change of position, sine or cosine counts as movement. The four values lie
// in the order in which trackTriggers stores them.
bool samePose(const b2Transform& a, const float (&b)[4]) {
    return a.p.x == b[0] && a.p.y == b[1] && a.q.s == b[2] && a.q.c == b[3];
}
}  // namespace

namespace {
// How far apart two shapes surely are along one separating axis, skins aside: a cheap test that
// rules out most near misses before Box2D's exact one. Negative (or small) tells nothing.
float polygonSeparation(const b2PolygonShape& p, const b2Transform& xp, const b2Shape& other, const b2Transform& xo) {
    float best = -b2_maxFloat;
    if (other.GetType() == b2Shape::e_circle) {
        const auto& c = static_cast<const b2CircleShape&>(other);
        const b2Vec2 centre = b2MulT(xp, b2Mul(xo, c.m_p));  // in p's frame
        // The signed distance of the centre from each edge line, of which the greatest counts. For
        // a box reaching 1 to each side and a centre at (3, 0), the right edge gives 2 and the
        // left -4, so the result is 2.
        for (int i = 0; i < p.m_count; ++i) best = std::max(best, b2Dot(p.m_normals[i], centre - p.m_vertices[i]));
        return best;
    }
    // Other shape types leave the lowest float, which surelyApart reads as "cannot tell".
    if (other.GetType() != b2Shape::e_polygon) return best;
    const auto& q = static_cast<const b2PolygonShape&>(other);
    const b2Transform rel = b2MulT(xp, xo);  // q's frame in p's
    for (int i = 0; i < p.m_count; ++i) {
        // If even the nearest corner lies beyond the edge, all of q does, and the gap along this
        // normal is at least that distance.
        float least = b2_maxFloat;  // q's nearest corner along p's normal i
        for (int k = 0; k < q.m_count; ++k)
            least = std::min(least, b2Dot(p.m_normals[i], b2Mul(rel, q.m_vertices[k]) - p.m_vertices[i]));
        best = std::max(best, least);
    }
    return best;
}

// Surely apart: separated along some axis by more than both skins and a margin far above the
// tolerance of Box2D's own test, which would then say no.
bool surelyApart(const b2Shape& a, const b2Transform& xa, const b2Shape& b, const b2Transform& xb) {
    constexpr float kMargin = 1e-4f;
    // For a circle m_radius is its real radius, for a polygon Box2D's thin skin. Two circles of
    // radius 0.5 give 1.0001, so centres 1.2 apart are surely apart: 1.44 against about 1.0002,
    // both squared.
    const float skins = a.m_radius + b.m_radius + kMargin;
    if (a.GetType() == b2Shape::e_circle && b.GetType() == b2Shape::e_circle) {
        b2Vec2 d = b2Mul(xb, static_cast<const b2CircleShape&>(b).m_p) - b2Mul(xa, static_cast<const b2CircleShape&>(a).m_p);
        return d.LengthSquared() > skins * skins;
    }
    if (a.GetType() == b2Shape::e_polygon && polygonSeparation(static_cast<const b2PolygonShape&>(a), xa, b, xb) > skins)
        return true;
    // Both polygons' normals are tried, since the separating axis may belong to either one.
    if (b.GetType() == b2Shape::e_polygon && polygonSeparation(static_cast<const b2PolygonShape&>(b), xb, a, xa) > skins)
        return true;
    return false;
}
}  // namespace

// True as soon as one fixture of each overlaps. The tests run from cheap to dear: boxes, then
// surelyApart, then Box2D's exact test, and the first two can only rule a pair out.
bool PhysicsWorld::overlaps(const Collider2D& first, const Collider2D& second) const {
    for (b2Fixture* f : first.fixtures_)
        for (b2Fixture* g : second.fixtures_) {
            if (f->GetBody() == g->GetBody() || !b2TestOverlap(f->GetAABB(0), g->GetAABB(0))) continue;
            const b2Transform &xf = f->GetBody()->GetTransform(), &xg = g->GetBody()->GetTransform();
            if (surelyApart(*f->GetShape(), xf, *g->GetShape(), xg)) continue;
            if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, xf, xg)) return true;
        }
    return false;
}

void PhysicsWorld::trackTriggers() {
    // Scratch storage that changes places with pairs_ at the end, so both vectors keep their
    // capacity from step to step.
    std::vector<Pair>& now = pairsScratch_;
    now.clear();
    // What changed since the last look: a moved body, a shape made anew, a collider new to the
    // simulation or turned trigger or solid. A pair of colliders that did not change overlaps or
    // not as it did; only pairs with a changed side need a look.
    size_t stillTriggers = 0, changedSolids = 0;
    sim_.clear();
    for (Collider2D* c : colliders_) {
        c->changed_ = false;
        if (!c->inSim_ || c->fixtures_.empty()) {
            // Counts as changed when it comes back, even if pose and shape are then the same as
            // before.
            c->tracked_ = false;
            continue;
        }
        const b2Body* body = c->fixtures_.front()->GetBody();
        const b2Transform& pose = body->GetTransform();
        c->changed_ = !c->tracked_ || c->trackedShape_ != c->shapeStamp_ || c->trackedTrigger_ != c->isTrigger_ ||
                      !samePose(pose, c->trackedPose_);
        // The box around its fixtures, side by side with the others', so looking for a collider's
        // neighbours reads one short list. Unchanged, it is the last look's, which holds the
        // fixtures' boxes now (a body that came to rest has shrunk its swept box, never grown it).
        if (c->changed_) {
            b2AABB box = c->fixtures_.front()->GetAABB(0);
            for (size_t k = 1; k < c->fixtures_.size(); ++k) box.Combine(c->fixtures_[k]->GetAABB(0));
            c->trackedBox_[0] = box.lowerBound.x, c->trackedBox_[1] = box.lowerBound.y;
            c->trackedBox_[2] = box.upperBound.x, c->trackedBox_[3] = box.upperBound.y;
        }
        sim_.push_back({c, body, c->trackedBox_[0], c->trackedBox_[1], c->trackedBox_[2], c->trackedBox_[3],
                        c->fixtures_.size() == 1});
        if (c->isTrigger_ && !c->changed_) ++stillTriggers;
        if (!c->isTrigger_ && c->changed_) ++changedSolids;
        // Nothing below moves bodies or makes fixtures: this is what the next look compares with.
        c->tracked_ = true;
        c->trackedPose_[0] = pose.p.x, c->trackedPose_[1] = pose.p.y;
        c->trackedPose_[2] = pose.q.s, c->trackedPose_[3] = pose.q.c;
        c->trackedShape_ = c->shapeStamp_;
        c->trackedTrigger_ = c->isTrigger_;
    }
    // Every trigger looks around itself, or only what changed does: whichever asks the broad
    // phase less. Both find exactly the same pairs.
    const bool onlyChanges = tracking_ == TriggerTracking::ChangesOnly ||
                             (tracking_ == TriggerTracking::Auto && changedSolids < stillTriggers);
    // Older collider first, matching the order used in pairs_, so the two lists can be compared
    // entry by entry.
    auto add = [&](Collider2D* a, Collider2D* b) {
        if (b->creationIndex() < a->creationIndex()) std::swap(a, b);
        now.push_back({a->creationIndex(), b->creationIndex(), a, b});
    };
    if (!onlyChanges) {
        for (size_t k = 0; k < sim_.size(); ++k) {
            Collider2D* t = sim_[k].collider;
            if (!t->isTrigger_) continue;
            forEachCandidate(k, [&](Collider2D& o) {
                if (o.isTrigger_ && o.creationIndex() < t->creationIndex()) return;  // found from o's side
                if (overlaps(*t, o)) add(t, &o);
            });
        }
    } else {
        // A pair with two unchanged sides is carried over untested. The loop below tests again
        // whatever has a changed side.
        for (const Pair& p : pairs_)
            if (p.a->inSim_ && p.b->inSim_ && !p.a->changed_ && !p.b->changed_) now.push_back(p);
        for (size_t k = 0; k < sim_.size(); ++k) {
            Collider2D* c = sim_[k].collider;
            if (!c->changed_) continue;
            forEachCandidate(k, [&](Collider2D& o) {
                if (!c->isTrigger_ && !o.isTrigger_) return;
                // Tested from the trigger's side, the older of two triggers, as every trigger's own look does.
                Collider2D* first = c->isTrigger_ && (!o.isTrigger_ || c->creationIndex() < o.creationIndex()) ? c : &o;
                Collider2D* second = first == c ? &o : c;
                if (overlaps(*first, *second)) add(first, second);
            });
        }
    }
    // Two changed colliders find each other from both sides, so the pair may be listed twice. The
    // sorting also sets up the merge below.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::vector<Report>& begins = reportScratch_;
    begins.clear();
    // Walks both sorted lists together: a pair only in the old one has ended, a pair only in the
    // new one has begun, and one in both is passed over. Old {(1,2), (1,5)} against new {(1,5),
    // (3,4)} gives an exit for (1,2) and an enter for (3,4).
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < now.size()) {
        if (j == now.size() || (i < pairs_.size() && pairs_[i] < now[j])) {
            pending_.push_back({Report::TriggerExit, pairs_[i].a, pairs_[i].b, {}, {}});
            ++i;
        } else if (i == pairs_.size() || now[j] < pairs_[i]) {
            begins.push_back({Report::TriggerEnter, now[j].a, now[j].b, {}, {}});
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    // The enters were set aside so that all exits of this look are queued before them.
    pending_.insert(pending_.end(), begins.begin(), begins.end());
    pairs_.swap(now);
}

void PhysicsWorld::queueCollisions() {
    // Box2D's order of contacts is replaced by creation order. The sort is stable and the loop
    // keeps the first report of each pair, so a pair that began twice in one step is reported
    // once, with its first contact.
    std::stable_sort(stepCollisions_.begin(), stepCollisions_.end(),
                     [](const Report& x, const Report& y) { return key(*x.a, *x.b) < key(*y.a, *y.b); });
    for (size_t i = 0; i < stepCollisions_.size(); ++i)
        if (i == 0 || key(*stepCollisions_[i].a, *stepCollisions_[i].b) !=
                          key(*stepCollisions_[i - 1].a, *stepCollisions_[i - 1].b))
            pending_.push_back(stepCollisions_[i]);
    stepCollisions_.clear();
    // Rebuilt fixtures whose touch did not go on: that contact is over.
    if (!anyHeld_) return;
    anyHeld_ = false;
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (it->second.touching == 0)
            it = contacts_.erase(it);
        else
            ++it;
    }
}

// Erasing in place keeps pairs_ sorted for the merge in trackTriggers, and stops that merge from
// reporting the same exit a second time.
void PhysicsWorld::endPairs(Collider2D& c, std::vector<Report>& into) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->a == &c || it->b == &c) {
            into.push_back({Report::TriggerExit, it->a, it->b, {}, {}});
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld::physicsStep(float dt) {
    const double begun = cost_ ? FrameStats::now() : 0;
    stepBegun_ = begun;
    stepClockReads_ = 2;  // inside the whole step and not inside Box2D's: those around its step
    // First, so that the area forces and the solver work with bodies where the game has put them.
    syncTransforms();
    applyEffectors();
    // Frozen axes: no motion going in...
    frozenScratch_.clear();
    for (BodyLink* lp : rigidLinks_) {
        BodyLink& l = *lp;
        if (!l.rigidbody || !l.body || !l.enabled ||
            l.rigidbody->constraints_ == RigidbodyConstraints2D::None)
            continue;
        if (l.body->GetType() == b2_staticBody) continue;
        // Remembered for the second pass after the step, which then need not search all bodies
        // again.
        frozenScratch_.push_back(&l);
        RigidbodyConstraints2D k = l.rigidbody->constraints_;
        b2Vec2 v = l.body->GetLinearVelocity();
        if (hasFlags(k, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
        if (hasFlags(k, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
        l.body->SetLinearVelocity(v);
        if (hasFlags(k, RigidbodyConstraints2D::FreezeRotation)) l.body->SetAngularVelocity(0);
    }
    if (cost_) {
        const double t = FrameStats::now();
        world_->Step(dt, kVelocityIterations, kPositionIterations);
        cost_->box2d += FrameStats::now() - t;
    } else {
        world_->Step(dt, kVelocityIterations, kPositionIterations);
    }
    // ...and none coming out: the joint's last bit of give is taken back.
    for (BodyLink* lp : frozenScratch_) {
        BodyLink& l = *lp;
        if (l.body->GetType() != b2_dynamicBody) continue;
        RigidbodyConstraints2D k = l.rigidbody->constraints_;
        bool fx = hasFlags(k, RigidbodyConstraints2D::FreezePositionX);
        bool fy = hasFlags(k, RigidbodyConstraints2D::FreezePositionY);
        if (!fx && !fy) continue;
        b2Vec2 p = l.body->GetPosition(), v = l.body->GetLinearVelocity();
        bool snap = false;
        // The solver holds a joint approximately, so the position may drift a little. The frozen
        // coordinate is set back to the anchor, while the free one and the angle keep the solver's
        // result.
        if (fx && p.x != l.freezeAnchor.x) {
            p.x = l.freezeAnchor.x;
            snap = true;
        }
        if (fy && p.y != l.freezeAnchor.y) {
            p.y = l.freezeAnchor.y;
            snap = true;
        }
        if (fx) v.x = 0;
        if (fy) v.y = 0;
        if (snap) l.body->SetTransform(p, l.body->GetAngle());
        l.body->SetLinearVelocity(v);
    }
    // Transforms are written before any handler runs, so handlers see the poses of this step.
    // Delivery comes last because handlers may move, add or remove bodies and colliders.
    writeBack();
    trackTriggers();
    queueCollisions();
    ++steps_;
    deliverPending();
    if (cost_) {
        // Reads of the clock that fall inside the whole step and not inside Box2D's are left out.
        cost_->whole += std::max(0.0, FrameStats::now() - begun - stepClockReads_ * clockRead_);
        ++cost_->steps;
    }
    // Tells teleport that no measured step is running.
    stepBegun_ = 0;
}

void PhysicsWorld::measureSteps(StepCost* cost) {
    cost_ = cost;
    // A null cost switches the measuring off. The price of a clock read is measured once, as the
    // average over 256 reads in a row, and kept for later calls.
    if (!cost || clockRead_ > 0) return;
    constexpr int kReads = 256;
    const double first = FrameStats::now();
    double last = first;
    for (int i = 0; i < kReads; ++i) last = FrameStats::now();
    clockRead_ = (last - first) / kReads;
}

// ---------- delivery ----------

void PhysicsWorld::deliverPending() {
    // SIZE_MAX means that no delivery is running. The loop asks for the size each time round, so
    // reports added by a handler go out in the same pass.
    if (delivering_ != SIZE_MAX) return;  // the running pass picks up what was added
    for (size_t i = 0; i < pending_.size(); ++i) {
        delivering_ = i;
        Report r = pending_[i];  // copied: handlers may add reports
        // deliverNowFor blanks reports it has already sent, and those are passed over here.
        if (r.a && r.b) deliver(r);
    }
    pending_.clear();
    delivering_ = SIZE_MAX;
}

// Sends what is still queued for a collider about to leave, followed by its last exits, so an
// enter still waiting arrives before the exit that belongs to it.
void PhysicsWorld::deliverNowFor(Collider2D& c, std::vector<Report> ends) {
    // During a running pass the current report is already being delivered, so the search starts
    // behind it.
    size_t from = delivering_ == SIZE_MAX ? 0 : delivering_ + 1;
    std::vector<Report> now;
    for (size_t i = from; i < pending_.size(); ++i)
        if (pending_[i].a == &c || pending_[i].b == &c) {
            now.push_back(pending_[i]);
            // Blanked instead of erased, because the running pass in deliverPending holds an index
            // into this vector.
            pending_[i].a = pending_[i].b = nullptr;
        }
    now.insert(now.end(), ends.begin(), ends.end());
    for (const Report& r : now) deliver(r);
}

void PhysicsWorld::deliver(const Report& r) {
    auto side = [](Collider2D& c, auto&& call) {
        GameObject* own = &c.gameObject();
        // A collider below its body reports to behaviours on its own object and on the body's
        // object. When both are the same object it is collected once.
        GameObject* bodyObject = c.link_ && c.link_->rigidbody ? c.link_->object : own;
        std::vector<Behaviour*> targets;  // gathered first: a handler may add components
        auto collect = [&targets](GameObject* o) {
            for (auto& comp : o->components())
                if (auto* b = dynamic_cast<Behaviour*>(comp.get())) targets.push_back(b);
        };
        collect(own);
        if (bodyObject != own) collect(bodyObject);
        for (Behaviour* b : targets)
            if (b->isActiveAndEnabled()) call(*b);
    };
    Collider2D& a = *r.a;
    Collider2D& b = *r.b;
    switch (r.kind) {
        case Report::TriggerEnter:
            side(a, [&](Behaviour& h) { h.onTriggerEnter(b); });
            side(b, [&](Behaviour& h) { h.onTriggerEnter(a); });
            break;
        case Report::TriggerExit:
            side(a, [&](Behaviour& h) { h.onTriggerExit(b); });
            side(b, [&](Behaviour& h) { h.onTriggerExit(a); });
            break;
        case Report::CollisionEnter: {
            // Each side is told about the other collider and its body. The stored velocity is b's
            // relative to a, so it goes to a unchanged and to b with its sign turned.
            Collision2D ca{&b.gameObject(), &b, &a, b.attachedRigidbody(), r.relative, r.point};
            side(a, [&](Behaviour& h) { h.onCollisionEnter(ca); });
            Collision2D cb{&a.gameObject(), &a, &b, a.attachedRigidbody(), -r.relative, r.point};
            side(b, [&](Behaviour& h) { h.onCollisionEnter(cb); });
            break;
        }
    }
}

// ---------- queries ----------

std::vector<Collider2D*> PhysicsWorld::query(const b2Shape& shape, const b2Transform& xf) {
    // Two stages: Box2D's tree offers fixtures whose boxes meet the shape's box, then the exact
    // test decides. Triggers are found as well as solid colliders.
    struct Query final : b2QueryCallback {
        const b2Shape* shape = nullptr;
        b2Transform xf;
        std::vector<Collider2D*> found;
        bool ReportFixture(b2Fixture* g) override {
            if (Collider2D* o = colliderOf(g))
                if (b2TestOverlap(shape, 0, g->GetShape(), 0, xf, g->GetBody()->GetTransform()))
                    found.push_back(o);
            return true;
        }
    } q;
    q.shape = &shape;
    q.xf = xf;
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    world_->QueryAABB(&q, box);
    sortByCreation(q.found);
    return q.found;
}

// Reads the pairs kept by the last trigger look, less those ended since. Unlike the queries below
// it does not take in transforms moved after that step.
std::vector<Collider2D*> PhysicsWorld::triggerContacts(const Collider2D& c) const {
    std::vector<Collider2D*> out;
    for (const Pair& p : pairs_) {
        if (p.a == &c) out.push_back(p.b);
        else if (p.b == &c) out.push_back(p.a);
    }
    return out;
}

std::vector<Collider2D*> PhysicsWorld::collidersAtPoint(Vec2 worldPoint) {
    // Takes in transforms changed since the last step, so the answer fits where the objects are
    // now.
    syncTransforms();
    struct Query final : b2QueryCallback {
        b2Vec2 p;
        std::vector<Collider2D*> found;
        bool ReportFixture(b2Fixture* g) override {
            if (Collider2D* o = colliderOf(g))
                if (g->TestPoint(p)) found.push_back(o);
            return true;
        }
    } q;
    q.p = toB2(worldPoint);
    b2AABB box;
    // The small box just picks candidates from the tree; TestPoint decides with the exact point.
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    world_->QueryAABB(&q, box);
    sortByCreation(q.found);
    return q.found;
}

std::vector<Collider2D*> PhysicsWorld::overlapCircle(Vec2 center, float radius) {
    syncTransforms();
    b2CircleShape s;
    // A negative radius is treated as 0, which asks about a single point.
    s.m_radius = std::max(radius, 0.0f);
    b2Transform xf;
    xf.Set(toB2(center), 0);
    return query(s, xf);
}

std::vector<Collider2D*> PhysicsWorld::overlapBox(Vec2 center, Vec2 size, float angleDegrees) {
    syncTransforms();
    b2PolygonShape s;
    // SetAsBox takes half sizes. Negative sizes are made positive, and the floor keeps a flat box
    // a valid polygon: a size of (2, 0) becomes half sizes 1 and 0.0001.
    s.SetAsBox(std::max(std::abs(size.x) * 0.5f, 1e-4f), std::max(std::abs(size.y) * 0.5f, 1e-4f));
    b2Transform xf;
    xf.Set(toB2(center), angleDegrees * kDegToRad);
    return query(s, xf);
}

// ---------- pictures ----------

const std::vector<std::vector<Vec2>>& PhysicsWorld::spritePieces(const std::string& name) {
    // Results are kept by name in this world, empty ones too, so a missing or blank picture is
    // looked up and warned about once.
    auto it = spritePieces_.find(name);
    if (it != spritePieces_.end()) return it->second;
    // Use the engine's library when there is one; never add a subsystem from inside a phase.
    SpriteLibrary* lib = engine_.findSystem<SpriteLibrary>();
    if (!lib) {
        // A library of this world's own, made at the first need and kept for later pictures.
        if (!sprites_) sprites_ = std::make_unique<SpriteLibrary>(engine_);
        lib = sprites_.get();
    }
    std::vector<std::vector<Vec2>> pieces;
    if (!lib->exists(name)) {
        Log::warning("PHYSICS: no picture named \"" + name + "\" to trace a polygon collider from");
    } else {
        // Traced once per text of the picture for the whole process: the level checker builds
        // each level hundreds of times, and tracing means drawing the picture and following it.
        struct Traced {
            std::string text;
            std::vector<std::vector<Vec2>> pieces;
        };
        static std::mutex lock;
        static std::map<std::string, Traced> traced;
        const std::filesystem::path file = lib->fileOf(name);
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool known = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto seen = traced.find(file.string());
            // The stored text must match the file's present text, so an edited picture is traced
            // again. Reading through the buffer iterators leaves the stream's state alone, so in
            // still tells whether the file opened.
            if (in && seen != traced.end() && seen->second.text == text) {
                pieces = seen->second.pieces;
                known = true;
            }
        }
        // Tracing runs without the lock, so it does not hold up other threads. Two threads may
        // trace the same picture at once; the later one then stores its result over the first.
        if (!known) {
            const RasterImage& img = lib->rasterAt(name, kOutlinePixelsPerUnit);
            // Box2D polygons must be convex, so each traced outline is cut into convex pieces.
            for (auto& outline : geom::traceAlpha(img, lib->size(name), kOutlineTolerancePixels))
                for (auto& piece : geom::convexPieces(outline)) pieces.push_back(std::move(piece));
            // A file that could not be read is not stored, as there is no text to compare with
            // next time.
            if (in) {
                std::lock_guard<std::mutex> guard(lock);
                traced[file.string()] = {std::move(text), pieces};
            }
        }
        if (pieces.empty())
            Log::warning("PHYSICS: picture \"" + name + "\" has no opaque area to collide with");
    }
    return spritePieces_.emplace(name, std::move(pieces)).first->second;
}

}  // namespace vel
