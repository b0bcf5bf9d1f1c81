/*
 * Routes a component's calls to its game object and engine, turns changes of the enabled flag into
 * hooks, and files delayed calls under operation names, by which they are found and cancelled.
 */
#include "platform/Component.h"

#include <stdexcept>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace vel {

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

void Behaviour::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Unless the object is live and active, only the flag changes. It is set before the hooks, so
    // isActiveAndEnabled() already gives the new answer inside them.
    if (!gameObject().live() || !gameObject().activeInHierarchy() || destroyed_) return;
    if (e) {
        // Comes before onEnable(), which may rely on what awake() set up.
        engine().awakeIfNeeded(*this);
        onEnable();
    } else {
        onDisable();
    }
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && !destroyed_ && gameObject().activeInHierarchy(); }

void Behaviour::invoke(const std::string& operation, float delay) {
    engine().scheduleCall(*this, operation, delay, false);
}

void Behaviour::invokeRealtime(const std::string& operation, float delay) {
    engine().scheduleCall(*this, operation, delay, true);
}

void Behaviour::cancelInvoke(const std::string& operation) { engine().cancelCalls(*this, &operation); }
void Behaviour::cancelInvoke() { engine().cancelCalls(*this, nullptr); }
bool Behaviour::isInvoking(const std::string& operation) const { return engine().hasCall(*this, operation); }

std::string Behaviour::operationName(const std::string& key) const {
    if (const OperationInfo* op = typeInfo().operationByKey(key)) return op->name;
    throw std::logic_error(typeInfo().name + ": invoke of an operation that describe() does not declare");
}

}  // namespace vel
