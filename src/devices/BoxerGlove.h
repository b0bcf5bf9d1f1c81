#pragma once
// The boxer glove: a part that punches to the right when something touches its trigger during a
// run. The punch is a short sequence of pictures on the part while the fist's capsule slides out;
// it is put back once the part has been put back.
#include "devices/BoxerPunch.h"
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class BoxerGlove final : public vel::Behaviour {
public:
    vel::SpriteRef frame00;  // the part at rest
    vel::SpriteRef frame02;
    vel::SpriteRef frame04;
    vel::SpriteRef frame06;  // held after the punch

private:
    bool partLaunched = false;
    bool partRetstarted = false;  // put back since the part was last put back

public:
    vel::ClipRef sound;  // the punch

private:
    bool actionCompleted = false;

public:
    static void describe(vel::Describe<BoxerGlove>& d);

    void fixedUpdate() override;
    void onTriggerEnter(vel::Collider2D& other) override;

    void Frame02();
    void Frame04();
    void Frame06();
    void ActionCompletion();

    bool punching() const { return partLaunched; }
    bool punched() const { return actionCompleted; }
    static constexpr BoxerTwin kTwin = {{2.77f, -0.62f}, {1.33f, -0.5f}, false, true};

private:
    friend struct BoxerPunch<BoxerGlove>;
};

}  // namespace devices
