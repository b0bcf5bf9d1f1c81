#pragma once
// Named references that data files hold and the loader resolves.
#include <cstdint>
#include <string>

namespace vel {

class GameObject;

/// A reference to a scene object that turns empty when the object is destroyed.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* obj);  // NOLINT(google-explicit-constructor): refs are assigned from objects freely
    GameObject* get() const;
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    bool operator==(const GameObject* o) const { return get() == o; }

private:
    GameObject* ptr_ = nullptr;
    uint64_t id_ = 0;
};

/// A template (prefab) by name; the loader checks that its file exists.
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

/// A picture in data/sprites by name (without ".svg").
struct SpriteRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const SpriteRef&) const = default;
};

/// A sound effect or tune by name.
struct ClipRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const ClipRef&) const = default;
};

}  // namespace vel
