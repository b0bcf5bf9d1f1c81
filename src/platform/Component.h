#pragma once
// Components and behaviours: the pieces attached to scene objects.
//
// Hook contract (see docs/architecture.md): within a frame the engine runs pointer events, then
// for each physics step due every behaviour's fixedUpdate(), the physics step and its contact
// reports, then every behaviour's update(), then due delayed calls, animators, rendering, and at
// the end of the frame destroys and a pending scene load. awake() runs when an object is created
// (or first becomes active); start() runs before the behaviour's first fixedUpdate() or update().
#include <string>

#include "platform/Describe.h"
#include "platform/Math.h"

namespace vel {

class GameObject;
class Engine;
class Transform;
class Collider2D;
class Rigidbody2D;

/// What a behaviour learns about a collision that began.
struct Collision2D {
    GameObject* gameObject = nullptr;    // the other object (the one that owns the other collider)
    Collider2D* collider = nullptr;      // the other collider
    Collider2D* otherCollider = nullptr; // our own collider in the contact
    Rigidbody2D* rigidbody = nullptr;    // the other collider's body, if any
    Vec2 relativeVelocity;
    Vec2 point;
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const TypeInfo& typeInfo() const { return *type_; }

    /// Engine-level lifetime: after the whole hierarchy is built and its fields are read.
    virtual void onAttach() {}
    /// Engine-level lifetime: just before the component is deleted.
    virtual void onDetach() {}
    /// The object's active-in-hierarchy state changed.
    virtual void onActiveChanged(bool /*active*/) {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void start() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void onDestroy() {}

    virtual void onCollisionEnter(const Collision2D& /*collision*/) {}
    virtual void onTriggerEnter(Collider2D& /*other*/) {}
    virtual void onTriggerExit(Collider2D& /*other*/) {}

    virtual void onPointerDown() {}
    virtual void onPointerDrag() {}
    virtual void onPointerUp() {}
    /// Whether this behaviour takes pointer events (the press falls back to the nearest ancestor that does).
    virtual bool handlesPointer() const { return false; }
    /// Whether a press makes this behaviour carry its object along with the pointer (a part, a drag
    /// handle) rather than act as a button: the touch-target rules and the hit-area picture tell them
    /// apart.
    virtual bool dragsWithPointer() const { return false; }

    /// Runs the named operation `delay` seconds of game time from now.
    void invoke(const std::string& operation, float delay);
    template <class T>
    void invoke(void (T::*fn)(), float delay) {
        invoke(operationName(operationKey<T>(fn)), delay);
    }
    /// Runs the named operation after `delay` seconds of real time (not scaled, runs at time scale 0).
    void invokeRealtime(const std::string& operation, float delay);
    void cancelInvoke(const std::string& operation);
    void cancelInvoke();
    bool isInvoking(const std::string& operation) const;

    bool started() const { return started_; }

private:
    friend class Engine;
    friend class GameObject;
    std::string operationName(const std::string& key) const;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

}  // namespace vel
