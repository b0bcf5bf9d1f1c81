#pragma once
// Behaviours attached to animator states in a controller file, and the one list of their types.
//
// A state behaviour declares its fields exactly as a component does:
//     static void describe(vel::Describe<RobotTalk>& d) { d.field("sound", &RobotTalk::sound); }
// and is registered once: vel::registerStateBehaviour<RobotTalk>("RobotTalk").
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Describe.h"

namespace vel {

class Animator;

/// What a state behaviour is told about the state it belongs to.
struct AnimatorStateInfo {
    std::string_view name;  // the state's name in the controller file (valid during the call)
    int layer = 0;
    float time = 0;            // seconds since the state was entered (game time)
    float length = 0;          // seconds of one pass of the state's frames and tweens
    float normalizedTime = 0;  // time / length (0 for a state of no length)
    bool isName(std::string_view n) const { return name == n; }
};

/// Base of the behaviours a controller file lists on a state. Each animator has its own instances.
/// Every frame the state is current: onStateUpdate, onStateMove, then onStateIK (when the layer's
/// "ik" is on); the frame it becomes current begins with onStateEnter; the frame it is left runs
/// onStateExit only. Nothing is called while the animator is frozen (frame time 0) or inactive.
class StateBehaviour {
public:
    StateBehaviour() = default;
    StateBehaviour(const StateBehaviour&) = delete;
    StateBehaviour& operator=(const StateBehaviour&) = delete;
    virtual ~StateBehaviour() = default;

    virtual void onStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void onStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void onStateMove(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void onStateIK(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void onStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

struct StateBehaviourField {
    std::string name;
    std::function<void(StateBehaviour&, const Json&, LoadContext&)> read;
};

/// Everything the animator knows about one state-behaviour class.
struct StateBehaviourType {
    std::string name;
    std::vector<StateBehaviourField> fields;
    std::function<std::unique_ptr<StateBehaviour>()> create;

    const StateBehaviourField* field(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    template <class T>
    static StateBehaviourType& of();
};

/// The field table of a state behaviour: the same declaration and the same value readers as a
/// component's, filled into a StateBehaviourType (state behaviours are not components).
template <class T>
requires std::derived_from<T, StateBehaviour>
class Describe<T> {
public:
    explicit Describe(StateBehaviourType& info) : info_(info) {}

    template <class M>
    Describe& field(const std::string& name, M T::*member) {
        info_.fields.push_back({name, [member](StateBehaviour& b, const Json& j, LoadContext& ctx) {
                                    readField(j, static_cast<T&>(b).*member, ctx);
                                }});
        return *this;
    }

private:
    StateBehaviourType& info_;
};

template <class T>
StateBehaviourType& StateBehaviourType::of() {
    static StateBehaviourType info = [] {
        StateBehaviourType t;
        if constexpr (requires(Describe<T> & d) { T::describe(d); }) {
            Describe<T> d(t);
            T::describe(d);
        }
        t.create = [] { return std::make_unique<T>(); };
        return t;
    }();
    return info;
}

/// The one list mapping the names used in controller files to state-behaviour classes.
class StateBehaviourRegistry {
public:
    template <class T>
    void add(const std::string& name) {
        StateBehaviourType& t = StateBehaviourType::of<T>();
        t.name = name;
        for (auto* e : types_)
            if (e == &t || e->name == name) return;
        types_.push_back(&t);
    }
    const StateBehaviourType* find(const std::string& name) const {
        for (auto* t : types_)
            if (t->name == name) return t;
        return nullptr;
    }

private:
    std::vector<StateBehaviourType*> types_;
};

/// The process-wide list, filled at start next to the component registry.
StateBehaviourRegistry& stateBehaviours();

template <class T>
void registerStateBehaviour(const std::string& name) {
    stateBehaviours().add<T>(name);
}

}  // namespace vel
