#include "devices/BalancerPlank.h"

#include <string>

#include "core/LevelManager.h"
#include "parts/Part.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices::balancer {

using core::LevelManager;
using vel::Vec3;

namespace {

struct Spot {
    const char* path;
    Vec3 at;
};

// Corners named L stand at +x in "Frame" and at -x in "Frame Alert", as on every part.
constexpr Spot kSpots[] = {
    {"Frame/LB", {0.9914593f, -0.223f, 0}},
    {"Frame/LT", {0.9914593f, 1.144f, 0}},
    {"Frame/RB", {-0.778f, -0.223f, 0}},
    {"Frame/RT", {-0.778f, 1.144f, 0}},
    {"Frame Alert/RB", {1.0914593f, -0.323f, 0}},
    {"Frame Alert/RT", {1.0914593f, 1.2440001f, 0}},
    {"Frame Alert/LB", {-0.878f, -0.323f, 0}},
    {"Frame Alert/LT", {-0.878f, 1.2440001f, 0}},
    {"Frame Alert/Side Bottom", {0.113f, -0.328f, 0}},
    {"Frame Alert/Side Top", {0.113f, 1.243f, 0}},
    {"Frame Alert/Side Left", {-0.882f, 0.474f, 0}},
    {"Frame Alert/Side Right", {1.093f, 0.474f, 0}},
};

// The part's own controls never count; the tag is the one every part's buttons and grab area carry.
constexpr const char* kControlsTag = "PartControls";

parts::Part* rootPart(vel::GameObject& plank) {
    return plank.root()->getComponent<parts::Part>();
}

bool counts(vel::GameObject& plank, vel::Collider2D& other, parts::Part*& part) {
    part = rootPart(plank);
    return part && other.gameObject().tag != kControlsTag && part->objectTouched;
}

}  // namespace

void layOut(vel::GameObject& plank, const BalancerTwin& twin) {
    vel::GameObject* root = plank.root();
    for (const Spot& s : kSpots)
        if (vel::GameObject* o = root->find(s.path)) o->transform().setLocalPosition(s.at);
    if (vel::GameObject* b = root->find("Back2shelfX")) b->transform().setLocalPosition(twin.backToShelf);
    if (twin.movesFrames) {
        Vec3 p = plank.transform().localPosition();
        for (const char* name : {"Frame", "Frame Alert"})
            if (vel::GameObject* f = root->find(name)) f->transform().setLocalPosition(p + kFrameOffset);
    }
}

// The part lays out its own frames and buttons in its set-up, and again lays out the button when it
// goes back to the shelf. Both twins call this from their first hook after set-up (the engine runs
// every pending set-up before any behaviour's step or frame), so the fixed layout comes last whatever
// order the part and the plank were made in; afterwards only the button needs putting back.
void keepLayout(vel::GameObject& plank, const BalancerTwin& twin, BalancerState& state) {
    if (!state.laidOut) {
        layOut(plank, twin);
        state.laidOut = true;
        return;
    }
    if (vel::GameObject* b = plank.root()->find("Back2shelfX"))
        if (!(b->transform().localPosition() == twin.backToShelf))
            b->transform().setLocalPosition(twin.backToShelf);
}

void frame(vel::GameObject& plank, const BalancerTwin& twin, BalancerState& state) {
    auto* poly = plank.getComponent<vel::PolygonCollider2D>();
    vel::Transform& t = plank.transform();

    // 1. The first frame of a run.
    if (LevelManager::levelStarted && !state.levelStarted) state.restarted = false;

    // 2. Once per stop: back to the tilted rest pose, sensing again.
    if (LevelManager::levelRestarted && !state.restarted) {
        t.setEulerZ(twin.restAngle);
        state.restarted = true;
        Vec3 p = t.localPosition();
        t.setLocalPosition({kRestPosition.x, kRestPosition.y, p.z});
        // A plank stopped mid-tip would otherwise go on turning from its rest pose.
        if (auto* rb = plank.getComponent<vel::Rigidbody2D>()) {
            rb->setVelocity({0, 0});
            rb->setAngularVelocity(0);
        }
        if (poly) poly->setTrigger(true);
        state.levelStarted = false;
    }

    // 3. Solid during a run, a trigger outside.
    if (LevelManager::levelStarted && !state.levelStarted) {
        if (poly) poly->setTrigger(false);
        state.levelStarted = true;
    } else if (!LevelManager::levelStarted && state.levelStarted) {
        if (poly) poly->setTrigger(true);
        state.levelStarted = false;
    }
}

void triggerEnter(vel::GameObject& plank, vel::Collider2D& other) {
    vel::Log::debug("Child Object TriggerEnter" + other.gameObject().name);
    parts::Part* part = nullptr;
    if (counts(plank, other, part)) part->collisionCount += 1;
}

void triggerExit(vel::GameObject& plank, vel::Collider2D& other) {
    parts::Part* part = nullptr;
    if (!counts(plank, other, part)) return;
    vel::Log::debug("DART EXITTING " + other.gameObject().name);
    part->collisionCount -= 1;
}

}  // namespace devices::balancer
