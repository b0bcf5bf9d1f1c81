#pragma once
// The boxer glove's mirror twin: it punches to the left. Its capsule stays switched on and is
// armed by turning solid (a trigger at rest), and it only logs its slide.
#include "devices/BoxerPunch.h"
#include "platform/Component.h"
#include "platform/Refs.h"

namespace devices {

class BoxerGloveLeft final : public vel::Behaviour {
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
    static void describe(vel::Describe<BoxerGloveLeft>& d);

    void fixedUpdate() override;
    void onTriggerEnter(vel::Collider2D& other) override;

    void Frame02();
    void Frame04();
    void Frame06();
    void ActionCompletion();

    bool punching() const { return partLaunched; }
    bool punched() const { return actionCompleted; }
    static constexpr BoxerTwin kTwin = {{-2.77f, -0.62f}, {-1.33f, -0.5f}, true, false};

private:
    friend struct BoxerPunch<BoxerGloveLeft>;
};

}  // namespace devices
