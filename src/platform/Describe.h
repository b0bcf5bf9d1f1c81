#pragma once
// Per-class tables of editor fields and named operations. A behaviour declares them once in
// `static void describe(Describe<T>& d)`; the data loader fills fields through them and delayed
// calls and interface buttons reach operations through them by name.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/DataError.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace vel {

using Json = nlohmann::json;
class Component;
class GameObject;

/// Finds a scene object by name or child path while references are resolved after a load.
using ObjectLookup = std::function<GameObject*(const std::string&)>;

/// Where a value being read came from, for precise error messages, and the work left for later.
struct LoadContext {
    std::string file;
    std::string objectPath;
    std::string field;
    std::filesystem::path dataDir;
    std::vector<std::function<void(const ObjectLookup&)>>* deferred = nullptr;

    [[noreturn]] void fail(const std::string& message) const { throw DataError(file, objectPath, field, message); }
};

void readField(const Json& j, bool& out, LoadContext& ctx);
void readField(const Json& j, int& out, LoadContext& ctx);
void readField(const Json& j, float& out, LoadContext& ctx);
void readField(const Json& j, double& out, LoadContext& ctx);
void readField(const Json& j, std::string& out, LoadContext& ctx);
void readField(const Json& j, Vec2& out, LoadContext& ctx);
void readField(const Json& j, Vec3& out, LoadContext& ctx);
void readField(const Json& j, Color& out, LoadContext& ctx);
void readField(const Json& j, TemplateRef& out, LoadContext& ctx);
void readField(const Json& j, SpriteRef& out, LoadContext& ctx);
void readField(const Json& j, ClipRef& out, LoadContext& ctx);
void readField(const Json& j, ObjectRef& out, LoadContext& ctx);

// Array access kept out of line so headers need only the forward declaration of Json.
size_t jsonArraySize(const Json& j, LoadContext& ctx);
const Json& jsonArrayAt(const Json& j, size_t i);

template <class T>
void readField(const Json& j, std::vector<T>& out, LoadContext& ctx) {
    size_t n = jsonArraySize(j, ctx);
    out.clear();
    out.resize(n);  // sized first: deferred references keep pointers into the elements
    for (size_t i = 0; i < n; ++i) readField(jsonArrayAt(j, i), out[i], ctx);
}

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&)> read;
};

struct OperationInfo {
    std::string name;
    std::function<void(Component&)> call;
    std::string key;  // identifies the member function, so invoke(&T::Op) finds its name
};

/// Everything the engine knows about one component class.
class TypeInfo {
public:
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::function<std::unique_ptr<Component>()> create;
    /// A behaviour class's own update() and fixedUpdate(): without them the frame loop skips it.
    bool updates = true, fixedUpdates = true;

    const FieldInfo* field(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OperationInfo* operation(const std::string& n) const {
        for (auto& o : operations)
            if (o.name == n) return &o;
        return nullptr;
    }
    const OperationInfo* operationByKey(const std::string& k) const {
        for (auto& o : operations)
            if (o.key == k) return &o;
        return nullptr;
    }

    template <class T>
    static TypeInfo& of();
};

template <class T, class Fn>
std::string operationKey(Fn fn) {
    return std::string(typeid(T).name()) + "#" + std::string(reinterpret_cast<const char*>(&fn), sizeof(fn));
}

template <class T>
class Describe {
public:
    explicit Describe(TypeInfo& info) : info_(info) {}

    /// An editor field: data files set it by this name.
    template <class M>
    Describe& field(const std::string& name, M T::*member) {
        info_.fields.push_back({name, [member](Component& c, const Json& j, LoadContext& ctx) {
                                    readField(j, static_cast<T&>(c).*member, ctx);
                                }});
        return *this;
    }

    /// A named operation: delayed calls and interface buttons reach it by this name.
    Describe& operation(const std::string& name, void (T::*fn)()) {
        info_.operations.push_back(
            {name, [fn](Component& c) { (static_cast<T&>(c).*fn)(); }, operationKey<T>(fn)});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
TypeInfo& TypeInfo::of() {
    static TypeInfo info = [] {
        TypeInfo t;
        if constexpr (requires(Describe<T>& d) { T::describe(d); }) {
            Describe<T> d(t);
            T::describe(d);
        }
        if constexpr (std::is_default_constructible_v<T>) t.create = [] { return std::make_unique<T>(); };
        if constexpr (requires { typename T::BehaviourBase; }) {
            using Base = typename T::BehaviourBase;
            t.updates = !std::is_same_v<decltype(&T::update), void (Base::*)()>;
            t.fixedUpdates = !std::is_same_v<decltype(&T::fixedUpdate), void (Base::*)()>;
        }
        return t;
    }();
    return info;
}

}  // namespace vel
