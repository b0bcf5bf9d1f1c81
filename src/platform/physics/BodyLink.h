#pragma once
// Inside the physics layer: one Box2D body and the object whose transform it follows.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace vel {

class GameObject;
class Rigidbody2D;
class Collider2D;

struct BodyLink {
    GameObject* object = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // null: the static body of an object without one
    b2Body* body = nullptr;
    std::vector<Collider2D*> colliders;  // creation order
    uint64_t serial = 0;
    bool enabled = false;  // in the simulation: the object is active
    // The transform's world pose when last synced or written back; a difference is a hand move.
    Vec2 seenPos;
    float seenAngle = 0;
    uint64_t seenStamp = 0;  // the transform epoch of that look: no change since, no need to look again
    // Box2D's pose at that moment, so a body that did not move is not written back.
    b2Vec2 simPos{0, 0};
    float simAngle = 0;
    // Frozen axes hold here; the joint keeps contacts honest, the snap after the step exact.
    b2Joint* freezeJoint = nullptr;
    Vec2 freezeAnchor;
    // The transform stands outside the world's range: the body stays where it was (warned once).
    bool outsideWorld = false;
    // The epoch at which it came back inside: its colliders' places on it must be looked at again.
    uint64_t backInWorldStamp = 0;
};

}  // namespace vel
