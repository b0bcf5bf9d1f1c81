#include "devices/BalancerTopRight.h"

#include "platform/GameObject.h"

namespace devices {

void BalancerTopRight::start() {
    state.restarted = true;
}

// The layout waits for the first hook after set-up, so that it follows the part's own (see keepLayout).
void BalancerTopRight::fixedUpdate() {
    balancer::keepLayout(gameObject(), kTwin, state);
}

void BalancerTopRight::update() {
    balancer::keepLayout(gameObject(), kTwin, state);
    balancer::frame(gameObject(), kTwin, state);
}

void BalancerTopRight::onTriggerEnter(vel::Collider2D& other) {
    balancer::triggerEnter(gameObject(), other);
}
void BalancerTopRight::onTriggerExit(vel::Collider2D& other) {
    balancer::triggerExit(gameObject(), other);
}

}  // namespace devices
