#pragma once
// The one list that maps the names used in data files to component classes.
#include <string>
#include <vector>

#include "platform/Describe.h"

namespace vel {

class Registry {
public:
    template <class T>
    void add(const std::string& name) {
        TypeInfo& t = TypeInfo::of<T>();
        t.name = name;
        for (auto* e : types_)
            if (e == &t || e->name == name) return;
        types_.push_back(&t);
    }
    const TypeInfo* find(const std::string& name) const {
        for (auto* t : types_)
            if (t->name == name) return t;
        return nullptr;
    }
    const std::vector<TypeInfo*>& types() const { return types_; }

private:
    std::vector<TypeInfo*> types_;
};

/// The process-wide registry, filled once at start by registerEngineTypes and registerGameTypes.
Registry& registry();
/// Engine components that data files may name (colliders, sprites, audio sources...).
void registerEngineTypes(Registry& r);

}  // namespace vel
