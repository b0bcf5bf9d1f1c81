/*
 * Implements the object tree, the transforms that hang on it and the references that outlive its
 * objects. Each object owns its children and components, while parent links are plain pointers.
 * World poses are worked out from local values up the parent chain on each request. Active state
 * flows the other way, from parent to children, and its changes fire the behaviours' hooks once an
 * object is live.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Engine.h"

namespace vel {

namespace {
// Ids start at 1, so the 0 of an empty ObjectRef belongs to no object.
uint64_t nextObjectId = 1;
// Live objects by id, so references can tell a destroyed object. Looked up only, never iterated.
std::unordered_map<uint64_t, GameObject*>& liveObjects() {
    static std::unordered_map<uint64_t, GameObject*> m;
    return m;
}
}  // namespace

// ---------- ObjectRef ----------

ObjectRef::ObjectRef(GameObject* obj) : ptr_(obj), id_(obj ? obj->id() : 0) {}

// The stored pointer is only tested for null, not followed, since its object may be gone. The id
// decides, so an object that has not been through markLive yields null too.
GameObject* ObjectRef::get() const {
    if (!ptr_) return nullptr;
    auto& m = liveObjects();
    auto it = m.find(id_);
    return it != m.end() ? it->second : nullptr;
}

// ---------- Transform ----------

Transform::Affine Transform::localAffine() const {
    float rad = localEuler_.z * kDegToRad;
    float cs = std::cos(rad), sn = std::sin(rad);
    // Scale applies first, then rotation: at 90 degrees with scale (2, 1), local (1, 0) becomes
    // (2, 0) and then (0, 2), before the position is added.
    return {{cs * localScale_.x, -sn * localScale_.y, sn * localScale_.x, cs * localScale_.y, localPosition_.x,
             localPosition_.y},
            localPosition_.z,
            localScale_.z};
}

Transform::Affine Transform::worldAffine() const {
    Affine l = localAffine();
    GameObject* p = owner_.parent();
    if (!p) return l;
    Affine q = p->transform().worldAffine();
    // Depth has no rotation: under a parent at z 1 with z scale 2, a child at z 3 lands at 1 + 2 *
    // 3 = 7.
    return {Affine2::compose(q.xy, l.xy), q.tz + q.sz * l.tz, q.sz * l.sz};
}

Vec3 Transform::position() const {
    Affine m = worldAffine();
    return {m.xy.tx, m.xy.ty, m.tz};
}

Vec3 Transform::transformPoint(Vec3 p) const {
    Affine m = worldAffine();
    return {m.xy.apply(p.xy()), m.tz + m.sz * p.z};
}

Vec3 Transform::inverseTransformPoint(Vec3 w) const {
    Affine m = worldAffine();
    const Affine2& t = m.xy;
    float det = t.det();
    float x = w.x - t.tx, y = w.y - t.ty;
    // A zero scale in the chain flattens the map, so it has no inverse; a default point is
    // returned instead of dividing by zero.
    if (det == 0 || m.sz == 0) return {};
    return {(t.d * x - t.b * y) / det, (-t.c * x + t.a * y) / det, (w.z - m.tz) / m.sz};
}

void Transform::setPosition(Vec3 world) {
    GameObject* p = owner_.parent();
    localPosition_ = unsignedZero(p ? p->transform().inverseTransformPoint(world) : world);
    touch();
}

// Rotations compose as rotations, whatever the scales up the chain (a mirrored parent mirrors the
// picture, not the angle a behaviour reads).
float Transform::worldAngleRaw() const {
    float a = localEuler_.z;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) a += p->transform().localEuler_.z;
    return a;
}

float Transform::eulerZ() const { return wrapDegrees(worldAngleRaw()); }

void Transform::setEulerZ(float worldDegrees) {
    float parentAngle = owner_.parent() ? owner_.parent()->transform().worldAngleRaw() : 0;
    // The stored angle is not wrapped: world 10 under parents at 350 stores -340, and eulerZ adds
    // them back to 10. Adding 0.0f turns -0 into 0.
    localEuler_.z = worldDegrees - parentAngle + 0.0f;
    touch();
}

// Multiplies axis by axis and ignores rotation, so a child turned 90 degrees under a parent scaled
// (2, 1) still reports its x doubled.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) {
        Vec3 ps = p->transform().localScale_;
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

// ---------- GameObject ----------

GameObject::GameObject(std::string n) : name(std::move(n)), id_(nextObjectId++), transform_(*this) {
    engine_ = Engine::current();
}

GameObject::~GameObject() {
    // Leaves the table first, so references looked up while children and components are torn down
    // already give null.
    liveObjects().erase(id_);
    // Children first, then our own components, newest first.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The pose must be read before parent_ changes, because it is derived through the old parents.
    // Scale is not saved: the local scale stays and the world scale may change.
    Vec3 worldPos = transform_.position();
    float worldAngle = transform_.worldAngleRaw();
    // Holds ownership between the two lists; without it, erasing the old slot would delete this
    // object.
    std::unique_ptr<GameObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else {
        self = engine_->releaseRoot(this);
    }
    parent_ = newParent;
    Transform::touch();
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else
        engine_->adoptRoot(std::move(self));
    if (worldPositionStays) {
        transform_.setPosition(worldPos);
        transform_.setEulerZ(worldAngle);
    }
    // Comes last, so hooks fired by a change of active state see the new parent and the final
    // pose.
    refreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    // Each step looks at direct children only and takes the first match, without going back to a
    // later sibling of the same name. An empty path returns this object.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

GameObject* GameObject::findDescendant(std::string_view n) const {
    for (auto& c : children_) {
        if (c->name == n) return c.get();
        if (GameObject* f = c->findDescendant(n)) return f;
    }
    return nullptr;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent the effective state stays false, so no hook runs until the parent
    // is activated.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    // Stored before the hooks, so they read the new state.
    activeInHierarchy_ = now;
    if (changed && live_) {
        for (auto& c : components_) {
            c->onActiveChanged(now);
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                if (now) {
                    engine_->awakeIfNeeded(*b);
                    // Tested after the awake call, so a behaviour disabled or destroyed during it
                    // gets no onEnable.
                    if (b->enabled_ && !b->destroyed_) b->onEnable();
                } else if (b->enabled_ && b->awoken_ && !b->destroyed_) {
                    b->onDisable();
                }
            }
        }
    }
    for (auto& ch : children_) ch->refreshActive(now);
}

void GameObject::attachComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    c->object_ = this;
    c->type_ = type;
    Component& ref = *c;
    components_.push_back(std::move(c));
    // Before the object is live a component is only stored, and no hook runs from here.
    if (live_) {
        ref.onAttach();
        if (auto* b = dynamic_cast<Behaviour*>(&ref)) {
            engine_->registerBehaviour(*b);
            if (activeInHierarchy_) engine_->awakeIfNeeded(*b);
            if (activeInHierarchy_ && b->enabled_) b->onEnable();
        }
    }
}

void GameObject::markLive() {
    live_ = true;
    liveObjects()[id_] = this;
}

}  // namespace vel

namespace vel {
GameObject& GameObject::addChild(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    GameObject& ref = *child;
    children_.push_back(std::move(child));
    // Takes over the parent's active state; a child that is not yet live changes its flags without
    // hooks.
    ref.refreshActive(activeInHierarchy_);
    return ref;
}
}  // namespace vel
