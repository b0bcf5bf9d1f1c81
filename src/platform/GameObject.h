#pragma once
// Scene objects: name, tag, layer, active flag, parent and children, a transform and components.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Affine2.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace vel {

class GameObject;

/// dynamic_cast<T*>(c), remembered per concrete class. A dynamic_cast walks the class tree and
/// compares type names on every call, and the engine asks the same few questions of the same few
/// classes many times a frame; the answer (where the T sits in the object, or that there is none)
/// never changes for a class, so each thread keeps it.
template <class T>
T* componentCast(Component* c) {
    if (!c) return nullptr;
    struct Seen {
        const std::type_info* type;
        bool is;
        std::ptrdiff_t offset;
    };
    thread_local std::vector<Seen> seen;
    const std::type_info* type = &typeid(*c);
    char* base = reinterpret_cast<char*>(c);
    for (const Seen& s : seen)
        if (s.type == type) return s.is ? reinterpret_cast<T*>(base + s.offset) : nullptr;
    T* t = dynamic_cast<T*>(c);
    seen.push_back({type, t != nullptr, t ? reinterpret_cast<char*>(const_cast<std::remove_const_t<T>*>(t)) - base : 0});
    return t;
}

/// Local position, Euler angles (degrees; z is the one a 2D game turns) and scale, with the world
/// values derived through the parent chain.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    // Positions and angles are kept with -0 written as 0: the two are the same place, but sines and
    // shapes built from a -0 differ in their last bits, so a part flipped at angle 0 (-0) would run
    // differently from the same part after a stop put it back at 0.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = unsignedZero(p); touch(); }
    Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 e) { localEuler_ = unsignedZero(e); touch(); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        touch();
        scaleStamp_ = stamp_;
    }

    /// Counts every change of any transform in the process, so the physics layer can tell cheaply
    /// whether anything was moved by hand since it last looked.
    static uint64_t changeEpoch() { return epoch_; }
    /// The epoch of the last change of this transform or of any up the parent chain (a new parent
    /// included): when it is no later than a look, the world pose is the one that look saw.
    uint64_t chainStamp() const;
    /// The epoch of the last change of this transform's own scale or parent.
    uint64_t scaleStamp() const { return scaleStamp_; }

    /// World position.
    Vec3 position() const;
    void setPosition(Vec3 world);
    /// World angle about z in degrees, in [0, 360).
    float eulerZ() const;
    /// Sets the world angle about z.
    void setEulerZ(float worldDegrees);
    /// Turns about the object's own z axis.
    void rotateZ(float degrees) { localEuler_.z = localEuler_.z + degrees + 0.0f; touch(); }
    /// The world rotation as a unit quaternion about z.
    Quat rotation() const { return Quat::fromZDegrees(eulerZ()); }
    /// Product of the scales up the chain.
    Vec3 lossyScale() const;

    /// The local-to-world map in the plane (z apart): parents first, each rotating then scaling.
    Affine2 worldMatrix() const { return worldAffine().xy; }
    /// Maps a point from this object's local space to the world, and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    GameObject& gameObject() const { return owner_; }

private:
    friend class GameObject;
    // The map to the world: the plane's affine, and z, which adds up separately.
    struct Affine {
        Affine2 xy;
        float tz = 0, sz = 1;
    };
    Affine worldAffine() const;
    Affine localAffine() const;
    float worldAngleRaw() const;
    // x + 0 is x for every x but -0, which it turns into 0.
    static Vec3 unsignedZero(Vec3 v) { return {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f}; }
    void touch() { stamp_ = ++epoch_; }
    static inline uint64_t epoch_ = 0;
    uint64_t stamp_ = 0;
    uint64_t scaleStamp_ = 0;
    GameObject& owner_;
    Vec3 localPosition_;
    Vec3 localEuler_;
    Vec3 localScale_{1, 1, 1};
};

class GameObject {
public:
    explicit GameObject(std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    uint64_t id() const { return id_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return *engine_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    /// Marked for destruction at the end of this frame.
    bool destroying() const { return destroying_; }
    /// Built and announced to the engine (hooks run from now on).
    bool live() const { return live_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* root();
    /// Moves the object under a new parent (nullptr: a root of the scene), keeping its world pose.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    /// Finds a descendant by child path ("Frame Alert/Side Top"), inactive ones included.
    GameObject* find(std::string_view path) const;
    /// The first descendant with this name at any depth, depth first, inactive ones included.
    GameObject* findDescendant(std::string_view name) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    /// On this object or the nearest ancestor that has one.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    /// On this object and every descendant, depth first, inactive ones included.
    template <class T>
    std::vector<T*> getComponentsInChildren() const {
        std::vector<T*> out;
        collect<T>(out);
        return out;
    }
    /// Adds a component made in code; its engine hooks run as if it had been loaded.
    template <class T>
    T& addComponent() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        attachComponent(std::move(c), &TypeInfo::of<T>());
        return ref;
    }
    void attachComponent(std::unique_ptr<Component> c, const TypeInfo* type);
    /// Adds a child while a hierarchy is being built (before it goes live); keeps its local pose.
    GameObject& addChild(std::unique_ptr<GameObject> child);

private:
    friend class Engine;
    friend class Transform;
    template <class T>
    void collect(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->collect<T>(out);
    }
    void refreshActive(bool parentActive);
    void markLive();

    uint64_t id_;
    Engine* engine_ = nullptr;
    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool live_ = false;  // built and announced to the engine
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace vel
