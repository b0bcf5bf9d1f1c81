/*
 * Holds what all colliders share and passes each change on to the physics world, which keeps the
 * Box2D side. Setters store the new value before notifying, and skip the call when nothing
 * changed. Notices go out only once the world is known and the collider is registered. Shape
 * queries come in two kinds: pieces and bounds are built afresh from the transforms, while the
 * point test asks the live fixtures.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/BodyLink.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace vel {

namespace {
// Creation order of every collider in the process; only the order matters, never the value.
uint64_t nextSerial = 0;
}  // namespace

Collider2D::Collider2D() : serial_(nextSerial++) {}

void Collider2D::onAttach() {
    world_ = &engine().system<PhysicsWorld>();
    world_->addCollider(*this);
}

void Collider2D::onDetach() {
    if (world_) world_->removeCollider(*this);
}

void Collider2D::onActiveChanged(bool) {
    refresh();
}
void Collider2D::onEnable() {
    refresh();
}
void Collider2D::onDisable() {
    refresh();
}

void Collider2D::refresh() {
    // Attaching, enabling and activation all may call in here, so a collider not yet registered
    // must be left alone.
    if (world_ && registered_) world_->colliderStateChanged(*this);
}

void Collider2D::shapeChanged() {
    if (world_ && registered_) world_->colliderShapeChanged(*this);
}

void Collider2D::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (world_ && registered_) world_->colliderTriggerChanged(*this);
}

void Collider2D::setOffset(Vec2 offset) {
    if (offset == offset_) return;
    offset_ = offset;
    shapeChanged();
}

void Collider2D::setMaterial(const PhysicsMaterial2D& m) {
    if (m == material_) return;
    material_ = m;
    if (world_ && registered_) world_->colliderMaterialChanged(*this);
}

void Collider2D::setFriction(float f) {
    setMaterial({f, material_.bounciness});
}
void Collider2D::setBounciness(float b) {
    setMaterial({material_.friction, b});
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Once registered, the link is the authority and may name no rigidbody, meaning a static body.
    // Before that the parent chain is searched instead.
    if (registered_) return link_ ? link_->rigidbody : nullptr;
    return gameObject().getComponentInParent<Rigidbody2D>();
}

std::vector<ShapePiece> Collider2D::worldPieces() const {
    std::vector<ShapePiece> pieces;
    PieceBuilder pb{pieces};
    buildPieces(worldAffine(gameObject()), pb);
    return pieces;
}

Bounds2D Collider2D::bounds() const {
    std::vector<ShapePiece> pieces;
    PieceBuilder pb{pieces};
    buildPieces(worldAffine(gameObject()), pb);
    Vec3 p = transform().position();
    // A shape without pieces yields an empty box at the object's position, rather than the
    // infinite limits below.
    if (pieces.empty()) return {{p.x, p.y}, {p.x, p.y}};
    Bounds2D b{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (const ShapePiece& s : pieces) {
        // A circle counts as one point grown by its radius: centre (1, 2) with radius 0.5 spans
        // (0.5, 1.5) to (1.5, 2.5).
        int n = s.circle ? 1 : s.count;
        for (int i = 0; i < n; ++i) {
            Vec2 q = s.circle ? s.center : s.points[i];
            float r = s.circle ? s.radius : 0;
            b.min = {std::min(b.min.x, q.x - r), std::min(b.min.y, q.y - r)};
            b.max = {std::max(b.max.x, q.x + r), std::max(b.max.y, q.y + r)};
        }
    }
    return b;
}

bool Collider2D::overlapPoint(Vec2 p) const {
    if (!world_ || !inSim_) return false;
    // The fixtures sit where Box2D last had them, so transforms moved since then must be brought
    // over before testing.
    world_->syncTransforms();
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint({p.x, p.y})) return true;
    return false;
}

Vec2 Collider2D::axisScales(const Affine2& m) {
    // Lengths of the matrix columns, the images of the local x and y axes. Rotation doesn't affect
    // them and a mirror's sign is lost: a scale of -2 gives 2.
    return {std::sqrt(m.a * m.a + m.c * m.c), std::sqrt(m.b * m.b + m.d * m.d)};
}

}  // namespace vel
