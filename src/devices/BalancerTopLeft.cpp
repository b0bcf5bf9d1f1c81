#include "devices/BalancerTopLeft.h"

#include "platform/GameObject.h"

namespace devices {

void BalancerTopLeft::start() {
    state.restarted = true;
}

// The layout waits for the first hook after set-up, so that it follows the part's own (see keepLayout).
void BalancerTopLeft::fixedUpdate() {
    balancer::keepLayout(gameObject(), kTwin, state);
}

void BalancerTopLeft::update() {
    balancer::keepLayout(gameObject(), kTwin, state);
    balancer::frame(gameObject(), kTwin, state);
}

void BalancerTopLeft::onTriggerEnter(vel::Collider2D& other) {
    balancer::triggerEnter(gameObject(), other);
}
void BalancerTopLeft::onTriggerExit(vel::Collider2D& other) {
    balancer::triggerExit(gameObject(), other);
}

}  // namespace devices
