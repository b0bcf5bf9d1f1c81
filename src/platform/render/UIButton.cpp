/*
 * Ties a button to a named operation on a target object and runs it on a click. Loading reads the
 * two names and queues resolveBinding, which finds the target, checks the operation and stores the
 * object; bind stores it straight from code. click then asks targetObject for the object and
 * searches its components again on each call, so no component pointer is kept.
 */
#include "platform/render/UIButton.h"

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/Canvas.h"
#include "platform/render/UIElement.h"

namespace vel {

namespace {
std::string pathOf(const GameObject& o) {
    std::string p = o.name;
    for (GameObject* q = o.parent(); q; q = q->parent()) p = q->name + "/" + p;
    return p;
}

// When two components declare the same operation, the first in list order wins, both in the load
// check and in click.
Component* declaring(GameObject& o, const std::string& op) {
    for (auto& c : o.components())
        if (c->typeInfo().operation(op)) return c.get();
    return nullptr;
}
}  // namespace

void readField(const Json& j, ButtonTrigger& out, LoadContext& ctx) {
    std::string s;
    readField(j, s, ctx);
    if (s == "press")
        out = ButtonTrigger::Press;
    else if (s == "release")
        out = ButtonTrigger::Release;
    else
        ctx.fail("expected \"press\" or \"release\", found \"" + s + "\"");
}

void readField(const Json& j, ButtonBindingName& out, LoadContext& ctx) {
    // Without a deferred list or an owner the name is stored unchecked, and targetObject later
    // finds the target by name.
    readField(j, out.value, ctx);
    if (!ctx.deferred || !out.owner) return;
    // Checked once the whole file is built, so the target may come later in the file; the check
    // reads the button's final fields, so reading both names (or an override) checks the same thing.
    LoadContext where = ctx;
    where.deferred = nullptr;
    UIButton* button = out.owner;
    // The check runs after this function has returned, so the context is captured as a copy.
    ctx.deferred->push_back([button, where](const ObjectLookup& lookup) { button->resolveBinding(lookup, where); });
}

GameObject* UIButton::defaultTarget() const {
    GameObject* o = &gameObject();
    // The walk starts at the button's own object, so a canvas there counts, and the nearest one
    // wins.
    for (GameObject* p = o; p; p = p->parent())
        if (p->getComponent<Canvas>()) return p;
    return o->root();
}

void UIButton::resolveBinding(const ObjectLookup& lookup, const LoadContext& where) {
    LoadContext ctx = where;
    if (!gameObject().getComponent<UIElement>()) {
        ctx.field = "";
        ctx.fail("a UIButton needs a UI element (UIImage, UIText or UIRect) on its object to be pressed");
    }
    GameObject* t = nullptr;
    if (!target.value.empty()) {
        t = lookup(target.value);
        ctx.field = "target";
        if (!t) ctx.fail("no object named \"" + target.value + "\" in this file");
    } else {
        t = defaultTarget();
    }
    ctx.field = "operation";
    if (operation.value.empty()) ctx.fail("a button needs the name of the operation it calls");
    if (!declaring(*t, operation.value)) {
        std::string known;
        for (auto& c : t->components())
            for (auto& op : c->typeInfo().operations) known += (known.empty() ? "" : ", ") + op.name;
        ctx.fail("no behaviour on \"" + pathOf(*t) + "\" declares an operation named \"" + operation.value + "\"" +
                 (known.empty() ? std::string(" (it declares none)") : " (it declares: " + known + ")"));
    }
    resolved_ = ObjectRef(t);
    bound_ = true;
}

void UIButton::bind(GameObject* targetObject, std::string operationName) {
    operation.value = std::move(operationName);
    target.value = targetObject ? targetObject->name : "";
    // With nullptr the default is worked out now, so a later move under another canvas keeps the
    // old target. The operation is not checked here; click returns false if nothing declares it.
    resolved_ = ObjectRef(targetObject ? targetObject : defaultTarget());
    bound_ = true;
}

GameObject* UIButton::targetObject() const {
    // Once bound, the stored object is the answer even when it is null, with no fallback to the
    // name.
    if (bound_) return resolved_.get();
    if (!target.value.empty()) return engine().find(target.value);
    return defaultTarget();
}

bool UIButton::click() {
    if (!interactable || operation.value.empty()) return false;
    GameObject* t = targetObject();
    if (!t) return false;
    Component* c = declaring(*t, operation.value);
    if (!c) return false;
    c->typeInfo().operation(operation.value)->call(*c);
    return true;
}

}  // namespace vel
