#pragma once
// The 2D physics world on Box2D: one Box2D world per loaded scene, stepped at the fixed rate.
//
// Each physics step (PhysicsWorld::physicsStep, which the engine calls after every behaviour's
// fixedUpdate):
//   1. transforms moved by hand since the last look move their bodies (teleports), and shapes
//      whose object changed scale, offset or parent are rebuilt;
//   2. area effectors push the dynamic bodies their trigger colliders held after the last step;
//   3. Box2D steps (8 velocity and 3 position iterations);
//   4. the poses of moved bodies are written back to their transforms (world to local through
//      the parent), parents before children;
//   5. the trigger tracker compares the overlaps of every trigger collider with the last step;
//   6. the reports gathered are delivered.
//
// Reports and their order:
//   - A trigger pair is two enabled colliders on active objects, at least one a trigger, not on one
//     body — whatever the body kinds: static, kinematic and dynamic colliders all report, a dragged
//     kinematic part over scenery included. Overlap is Box2D's exact shape test.
//   - A collision begins when two solid colliders of different bodies first touch (one report per
//     pair of colliders, however many pieces touch). Box2D makes such contacts only where one body is
//     dynamic. Collision2D::relativeVelocity is the other body's velocity minus ours at the point,
//     before the step resolved the impact.
//   - Each report goes to the behaviours (enabled, on an active object) on the collider's object
//     and then, when it is a different object, on the object of the collider's Rigidbody2D: each
//     object once. Both colliders of a pair get their report: the one created first first.
//   - Delivery order after a step: trigger ends that happened between steps (in the order they
//     happened), then ends the tracker found, then trigger begins, then collision begins; each group
//     sorted by the pair's creation order (the earlier collider of the pair, then the later one).
//     Reports caused while delivering (a behaviour disabling a collider) are delivered in the same
//     pass, after the others.
//   - Disabling a collider, turning it into a trigger or back, deactivating its object, moving it to
//     another body or destroying it ends its trigger contacts with end reports. The first four are
//     delivered after the next physics step; a destroyed collider's ends are delivered at once, while
//     it still exists (at the end of the frame). A scene load ends contacts silently.
//   - Box2D bodies are never created or destroyed inside a Box2D callback: contact callbacks only
//     record, and everything they record is acted on after the step.
//
// Deterministic: every list is kept in creation order and nothing is keyed by address, so the same
// scene and inputs give the same poses on every run.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/ShapeGeometry.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Shape;
struct b2Transform;

namespace vel {

class Collider2D;
class Rigidbody2D;
class AreaEffector2D;
class SpriteLibrary;
struct BodyLink;

class PhysicsWorld final : public Subsystem {
public:
    /// Seconds per physics step: the engine's fixed step. Changing it changes how every level
    /// plays (turning speeds, forces and bounces are all per step), so levels must be re-checked.
    static constexpr float kStep = TimeState::kFixedStep;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;
    static constexpr Vec2 kDefaultGravity{0.0f, -9.81f};
    /// Pixels per world unit at which polygon colliders trace their pictures.
    static constexpr float kOutlinePixelsPerUnit = 64.0f;
    /// Douglas–Peucker tolerance of a traced outline, in those pixels.
    static constexpr float kOutlineTolerancePixels = 1.0f;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Engine& engine() const { return engine_; }

    void physicsStep(float dt) override;
    void sceneUnloading() override;
    void sceneLoaded() override;

    Vec2 gravity() const;
    void setGravity(Vec2 g);

    /// Every enabled collider (triggers included) on an active object whose shape contains the
    /// point, in creation order. Transforms moved since the last step count.
    std::vector<Collider2D*> collidersAtPoint(Vec2 worldPoint);
    /// Every collider of the world, in creation order (enabled or not, on active objects or not).
    const std::vector<Collider2D*>& colliders() const { return colliders_; }
    /// Colliders whose shape overlaps the circle / the box (size, turned by `angleDegrees`), in
    /// creation order.
    std::vector<Collider2D*> overlapCircle(Vec2 center, float radius);
    std::vector<Collider2D*> overlapBox(Vec2 center, Vec2 size, float angleDegrees = 0);
    /// The colliders in a trigger contact with `c` as the last step left them (begun and not yet
    /// ended), in the order of the pairs' creation.
    std::vector<Collider2D*> triggerContacts(const Collider2D& c) const;

    /// Brings Box2D up to date with transforms moved by hand (cheap when none moved). Queries and
    /// the step call it; a behaviour never needs to.
    void syncTransforms();

    /// Physics steps taken since start.
    uint64_t stepCount() const { return steps_; }

    /// Where the steps' time went: seconds inside Box2D (its step, and the hand moves handed to it,
    /// which any program moving those bodies makes) and in the whole step (ours around it: finding
    /// hand moves, force areas, freezes, writing poses back, the trigger tracker and the reports'
    /// delivery), summed over the steps since measuring began.
    struct StepCost {
        double box2d = 0;  // inside b2World::Step
        double moves = 0;  // inside b2Body::SetTransform for the hand moves
        double whole = 0;
        uint64_t steps = 0;
        /// Our layer's step ÷ Box2D's work: what the layer costs on top of Box2D.
        double ratio() const { return box2d + moves > 0 ? whole / (box2d + moves) : 0; }
        /// The same against Box2D's step alone.
        double stepRatio() const { return box2d > 0 ? whole / box2d : 0; }
    };
    /// Sums every step's cost into `cost` from now on; nullptr stops (timing is off by default).
    /// The clock's own reads are left out of the figures.
    void measureSteps(StepCost* cost);

    /// How the trigger tracker finds overlaps: every trigger looking around itself, or only what
    /// changed since the last step; by default whichever asks less. All three find the same
    /// pairs (a test holds them to it).
    enum class TriggerTracking { Auto, EveryTrigger, ChangesOnly };
    void setTriggerTracking(TriggerTracking t) { tracking_ = t; }
    /// The current Box2D world (tests and benchmarks look inside).
    b2World& box2d() { return *world_; }

    /// The convex pieces (local units) of a picture's traced outline, cached by name.
    const std::vector<std::vector<Vec2>>& spritePieces(const std::string& spriteName);

    // --- for the components ---
    void addBody(Rigidbody2D& rb);
    void removeBody(Rigidbody2D& rb);
    void bodyActiveChanged(Rigidbody2D& rb);
    void bodyTypeChanged(Rigidbody2D& rb);
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c);
    void colliderStateChanged(Collider2D& c);
    void colliderShapeChanged(Collider2D& c);
    void colliderTriggerChanged(Collider2D& c);
    void colliderMaterialChanged(Collider2D& c);
    void addEffector(AreaEffector2D& e);
    void removeEffector(AreaEffector2D& e);

private:
    class Listener;
    struct Report {
        enum Kind : uint8_t { TriggerExit, TriggerEnter, CollisionEnter } kind;
        Collider2D* a;  // the earlier created of the pair
        Collider2D* b;
        Vec2 point;     // collisions: a contact point
        Vec2 relative;  // collisions: b's velocity minus a's
    };
    struct Pair {
        uint64_t ka, kb;  // creation indexes, ka < kb
        Collider2D* a;
        Collider2D* b;
        bool operator<(const Pair& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
        bool operator==(const Pair& o) const { return ka == o.ka && kb == o.kb; }
    };
    struct Contact {
        int touching = 0;
        bool held = false;  // fixtures rebuilt while touching: a continued touch is no new collision
    };

    void createWorld();
    BodyLink* resolveLink(Collider2D& c, const Rigidbody2D* ignoring);
    BodyLink& staticLinkFor(GameObject& obj);
    void createBody(BodyLink& link);
    void dropLinkIfEmpty(BodyLink* link);
    void moveCollider(Collider2D& c, BodyLink* to);
    void refreshBody(BodyLink& link);
    void refreshCollider(Collider2D& c);
    void buildFixtures(Collider2D& c);
    void destroyFixtures(Collider2D& c, bool holdContacts);
    void reshape(Collider2D& c);
    void applyMass(BodyLink& link);
    void applyFreeze(BodyLink& link);
    void teleport(BodyLink& link, Vec2 pos, float angleDeg, bool movePos, bool turn);
    /// Whether Box2D may take this pose (finite, inside the world's range); warns once when not.
    bool poseInWorld(BodyLink& link, Vec2 pos, float angleDeg);
    Affine2 relativeAffine(const Collider2D& c) const;
    Affine2 relativeAffine(const Collider2D& c, Vec2 bodyPos, float bodyAngleDeg) const;
    std::vector<uint64_t> chainOf(const GameObject& obj) const;
    void endPairs(Collider2D& c, std::vector<Report>& into);
    void applyEffectors();
    void writeBack();
    void trackTriggers();
    void queueCollisions();
    void deliverPending();
    void deliver(const Report& r);
    void deliverNowFor(Collider2D& c, std::vector<Report> ends);
    template <class Fn>
    void forEachOverlap(Collider2D& c, Fn&& fn);
    template <class Fn>
    void forEachCandidate(size_t self, Fn&& fn);
    /// Colliders of other bodies that `c`'s fixtures meet, found through Box2D's tree, in creation
    /// order: those whose boxes meet, or (exact) whose shapes touch. Held in foundScratch_.
    const std::vector<Collider2D*>& treeOverlaps(Collider2D& c, bool exact);
    /// Whether any fixture of `first` touches one of `second`, tested with `first`'s shapes first.
    bool overlaps(const Collider2D& first, const Collider2D& second) const;
    std::vector<Collider2D*> query(const b2Shape& shape, const b2Transform& xf);
    static std::pair<uint64_t, uint64_t> key(const Collider2D& a, const Collider2D& b);

    friend class Rigidbody2D;
    friend class Collider2D;

    Engine& engine_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;  // holds frozen axes
    Vec2 gravity_ = kDefaultGravity;
    uint64_t seenEpoch_ = ~0ull;
    uint64_t steps_ = 0;
    StepCost* cost_ = nullptr;
    double clockRead_ = 0;  // seconds one read of the clock takes
    double stepBegun_ = 0;  // while a measured step runs: when it began
    int stepClockReads_ = 0;
    TriggerTracking tracking_ = TriggerTracking::Auto;
    static constexpr size_t kFewColliders = 48;
    std::vector<BodyLink*> frozenScratch_;   // the step's bodies with frozen axes
    std::vector<BodyLink*> rigidLinks_;      // the links of Rigidbody2Ds, in links_'s order
    // The trigger tracker's list of the colliders in the simulation, in creation order.
    struct SimCollider {
        Collider2D* collider;
        const b2Body* body;
        float lx, ly, ux, uy;  // the box around its fixtures
        bool meets(const SimCollider& o) const { return lx <= o.ux && o.lx <= ux && ly <= o.uy && o.ly <= uy; }
        bool single;  // one fixture
    };
    std::vector<SimCollider> sim_;
    uint64_t shapeEpoch_ = 0;
    uint64_t linkSerial_ = 0;
    std::vector<std::unique_ptr<BodyLink>> links_;  // creation order
    std::vector<Collider2D*> colliders_;            // creation order
    std::vector<AreaEffector2D*> effectors_;        // creation order
    std::vector<Pair> pairs_;                       // trigger overlaps after the last step, sorted
    std::map<std::pair<uint64_t, uint64_t>, Contact> contacts_;  // solid touches by creation indexes
    std::vector<Report> stepCollisions_;                         // collision begins recorded during the step
    std::vector<Report> pending_;                                // reports waiting for delivery
    size_t delivering_ = SIZE_MAX;                               // index being delivered, SIZE_MAX when idle
    bool anyHeld_ = false;
    struct Moved {
        BodyLink* link;
        int depth;
    };
    // Reused every step, so a step allocates nothing once the scene has settled in.
    std::vector<Moved> movedScratch_;
    std::vector<Collider2D*> foundScratch_;
    std::vector<Pair> pairsScratch_;
    std::vector<Report> reportScratch_;
    std::map<std::string, std::vector<std::vector<Vec2>>> spritePieces_;
    std::unique_ptr<SpriteLibrary> sprites_;  // only when the engine has no picture library yet
};

}  // namespace vel
