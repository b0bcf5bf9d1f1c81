/*
 * Builds small physics scenes in an engine the caller owns, then offers two views of the contacts
 * in them. ContactLog components append what the engine reports to one process-wide list, in order
 * of arrival, while bruteForceTriggerPairs works out the overlaps from Box2D's current state.
 * Nothing here empties the list, so entries from an earlier engine stay until the caller clears
 * them.
 */
#pragma once
// Helpers for physics tests: objects with bodies and colliders made in code, a behaviour that
// notes every contact report, and Box2D-level reference checks.
#include <box2d/box2d.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace test {

inline std::vector<std::string>& contacts() {
    static std::vector<std::string> log;
    return log;
}

/// Notes each report as "<object> enter <other object>", "... exit ...", "... hit ...".
class ContactLog final : public vel::Behaviour {
public:
    void onTriggerEnter(vel::Collider2D& other) override { note("enter", other); }
    void onTriggerExit(vel::Collider2D& other) override { note("exit", other); }
    void onCollisionEnter(const vel::Collision2D& c) override {
        last = c;
        note("hit", *c.collider);
    }
    vel::Collision2D last;
    int enters = 0, exits = 0, hits = 0;

private:
    // The nested conditional picks the counter itself, so the += lands on the member; a word other
    // than "enter" or "exit" counts as a hit. The text goes into a std::string first so that ==
    // compares characters, not pointers.
    void note(const char* what, vel::Collider2D& other) {
        std::string w = what;
        (w == "enter" ? enters : w == "exit" ? exits : hits) += 1;
        contacts().push_back(gameObject().name + " " + w + " " + other.gameObject().name);
    }
};

// Position and angle (in degrees) are local, so with a parent they are relative to it.
inline vel::GameObject& makeObject(vel::Engine& e, const std::string& name, vel::Vec2 pos, float angle = 0,
                                   vel::GameObject* parent = nullptr) {
    vel::GameObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition({pos.x, pos.y, 0});
    o.transform().setLocalEulerAngles({0, 0, angle});
    return o;
}

inline vel::Rigidbody2D& addBody(vel::GameObject& o, vel::BodyType type, float gravityScale = 1) {
    auto& rb = o.addComponent<vel::Rigidbody2D>();
    rb.setBodyType(type);
    rb.setGravityScale(gravityScale);
    return rb;
}

inline vel::BoxCollider2D& addBox(vel::GameObject& o, vel::Vec2 size, bool trigger = false) {
    auto& c = o.addComponent<vel::BoxCollider2D>();
    c.setSize(size);
    c.setTrigger(trigger);
    return c;
}

inline vel::CircleCollider2D& addCircle(vel::GameObject& o, float radius, bool trigger = false) {
    auto& c = o.addComponent<vel::CircleCollider2D>();
    c.setRadius(radius);
    c.setTrigger(trigger);
    return c;
}

/// Runs frames of exactly one physics step each.
inline void steps(vel::Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame(vel::TimeState::kFixedStep);
}

// The smaller index goes first, so indices 7 and 3 give (3, 7) whichever way round the colliders
// come. std::minmax can return references to its arguments; the return type turns them into values
// before the temporaries end.
inline std::pair<uint64_t, uint64_t> pairKey(const vel::Collider2D& a, const vel::Collider2D& b) {
    return std::minmax(a.creationIndex(), b.creationIndex());
}

/// Every trigger pair overlapping now, by testing every fixture against every other in Box2D
/// itself: no broad phase, no memory of the last step.
inline std::set<std::pair<uint64_t, uint64_t>> bruteForceTriggerPairs(b2World& w) {
    std::vector<b2Fixture*> all;
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) all.push_back(f);
    std::set<std::pair<uint64_t, uint64_t>> out;
    // Starting j at i + 1 visits each pair once and never tests a fixture against itself.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            b2Fixture* f = all[i];
            b2Fixture* g = all[j];
            // Fixtures of one body never make contact in Box2D, and a pair counts as a trigger
            // pair when at least one side is a sensor.
            if (f->GetBody() == g->GetBody() || !(f->IsSensor() || g->IsSensor())) continue;
            // A disabled body stays in the world's body list, so it has to be left out by hand.
            if (!f->GetBody()->IsEnabled() || !g->GetBody()->IsEnabled()) continue;
            // Child index 0 is enough for circles and polygons, which have a single child; a chain
            // shape would need a loop over its children.
            if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                               g->GetBody()->GetTransform()))
                continue;
            // Needs the user data of both fixtures to hold their Collider2D. Where one collider
            // owns several fixtures, the set folds their overlaps into one pair.
            auto* a = reinterpret_cast<vel::Collider2D*>(f->GetUserData().pointer);
            auto* b = reinterpret_cast<vel::Collider2D*>(g->GetUserData().pointer);
            out.insert(pairKey(*a, *b));
        }
    return out;
}

}  // namespace test
