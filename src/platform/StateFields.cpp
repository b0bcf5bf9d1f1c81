/*
 * Keeps one process-wide list of named fields in the order they were first added.
 */
#include "platform/StateFields.h"

namespace vel {

namespace {
// Built on first use, so add() works however early it is called.
std::vector<StateFields::Field>& fields() {
    static std::vector<StateFields::Field> f;
    return f;
}
}  // namespace

void StateFields::add(Field f) {
    for (auto& e : fields())
        if (e.name == f.name) {
            e = std::move(f);
            return;
        }
    fields().push_back(std::move(f));
}

const StateFields::Field* StateFields::find(const std::string& name) {
    for (auto& e : fields())
        if (e.name == name) return &e;
    // A found pointer goes stale when add() grows the list.
    return nullptr;
}

const std::vector<StateFields::Field>& StateFields::all() { return fields(); }

}  // namespace vel
