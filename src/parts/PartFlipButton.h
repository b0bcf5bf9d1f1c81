#pragma once
// The flip button beside a placed part (its child "FlipButton"): mirrors the root part.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace parts {

class Part;

class PartFlipButton final : public vel::Behaviour {
public:
    vel::SpriteRef flipH;  // shown on a part that flips horizontally
    vel::SpriteRef flipV;  // shown on a part that flips vertically (wins when it does both)

    static void describe(vel::Describe<PartFlipButton>& d) {
        d.field("flipH", &PartFlipButton::flipH).field("flipV", &PartFlipButton::flipV);
    }

    static constexpr float kPressInterval = 0.25f;  // faster presses are ignored

    void awake() override;
    bool handlesPointer() const override { return true; }
    void onPointerDown() override;

private:
    Part* rootPart() const;

    float flipTime = 0;  // game time of the last accepted press
};

}  // namespace parts
