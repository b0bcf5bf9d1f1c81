/*
 * Computes the push of a force area and enters it in the physics world's list while it is
 * attached. The world is told only of attaching and detaching, so the force is worked out from the
 * current fields and rotation whenever it is asked for.
 */
#include "platform/physics/AreaEffector2D.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace vel {

void AreaEffector2D::describe(Describe<AreaEffector2D>& d) {
    d.field("forceAngle", &AreaEffector2D::forceAngle);
    d.field("useGlobalAngle", &AreaEffector2D::useGlobalAngle);
    d.field("forceMagnitude", &AreaEffector2D::forceMagnitude);
    d.field("layers", &AreaEffector2D::layers);
}

bool AreaEffector2D::affectsLayer(int layer) const {
    return layers.empty() || std::find(layers.begin(), layers.end(), layer) != layers.end();
}

Vec2 AreaEffector2D::worldForce() const {
    // With forceAngle 90 on an object turned by 90 degrees the sum is 180, a push along -x; with
    // useGlobalAngle it stays 90, straight up.
    float deg = forceAngle + (useGlobalAngle ? 0.0f : transform().eulerZ());
    float rad = deg * kDegToRad;
    return Vec2{std::cos(rad), std::sin(rad)} * forceMagnitude;
}

void AreaEffector2D::onAttach() {
    engine().system<PhysicsWorld>().addEffector(*this);
}

void AreaEffector2D::onDetach() {
    if (auto* w = engine().findSystem<PhysicsWorld>()) w->removeEffector(*this);
}

}  // namespace vel
