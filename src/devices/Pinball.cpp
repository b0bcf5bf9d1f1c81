#include "devices/Pinball.h"

#include <algorithm>

#include "core/LevelManager.h"
#include "parts/Part.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices {

using core::LevelManager;
using vel::Vec3;

void Pinball::describe(vel::Describe<Pinball>& d) {
    d.field("speed", &Pinball::speed);
    d.operation("Scale1", &Pinball::Scale1)
        .operation("Scale2", &Pinball::Scale2)
        .operation("Scale3", &Pinball::Scale3);
}

void Pinball::awake() {
    size = transform().localScale().x;
    newScale1 = {size, size, size};
    newScale2 = {size + kSwell, size + kSwell, size + kSwell};
    newScale3 = {size, size, size};
    // The first hit's easing runs in its own frame, before "Scale1" has chosen a target: starting at
    // the bumper's own size keeps that frame from shrinking it toward nothing.
    newScale = newScale1;
}

void Pinball::onCollisionEnter(const vel::Collision2D& collision) {
    // Only what falls sets it off: scenery, kinematic parts and floating things do not.
    if (!LevelManager::levelStarted || !collision.rigidbody || collision.rigidbody->gravityScale() <= 0)
        return;
    triggered = true;
    invoke(&Pinball::Scale1, 0.0f);
    invoke(&Pinball::Scale2, 0.05f);
    invoke(&Pinball::Scale3, 0.1f);
}

void Pinball::Scale1() {
    newScale = newScale1;
}
void Pinball::Scale2() {
    newScale = newScale2;
}
void Pinball::Scale3() {
    newScale = newScale3;
}

void Pinball::update() {
    auto* part = gameObject().getComponent<parts::Part>();
    if (!triggered || (part && part->shelved)) return;
    float k = std::clamp(speed * engine().time().deltaTime, 0.0f, 1.0f);
    Vec3 s = transform().localScale();
    Vec3 eased = s + (newScale - s) * k;
    if (!(eased == s)) transform().setLocalScale(eased);
}

}  // namespace devices
