#pragma once
// The extending glove: a hand on a child of its part that slides out sideways, once its own
// connected object launches, until it reaches a mark; there it locks. While its connected object
// stays put back the hand is held retracted. It counts what it overlaps into its part's alert.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class Glove final : public vel::Behaviour {
private:
    bool launched = false;  // the hand has reached its mark in this run

    void fitArm();

public:
    vel::ObjectRef target;  // the mark; only its world x is used
    float speed = 0;        // world units per second

    static void describe(vel::Describe<Glove>& d) {
        d.field("target", &Glove::target).field("speed", &Glove::speed);
    }

    void update() override;
    void onTriggerEnter(vel::Collider2D& other) override;
    void onTriggerExit(vel::Collider2D& other) override;

    bool reached() const { return launched; }
    static constexpr float kRestX = 0.269f;  // the hand's local x while held retracted

    // The scissor arm ("Extra Layer", a child of the hand) reaches from a port inside the housing
    // to the hand's cuff, so it stretches as the hand slides out instead of sticking out of the
    // housing's back while the hand is still in.
    static constexpr float kArmLength = 1.5f;   // the arm's picture at scale 1
    static constexpr float kArmCuff = -0.2f;    // its right end, in the hand's space
    static constexpr float kArmPort = -0.1f;    // its left end, in the part's space
};

}  // namespace devices
