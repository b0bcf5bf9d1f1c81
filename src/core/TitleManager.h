#pragma once
// The title screen's manager: swings the crate's lid open, then lets the play button roll in.
// Its shared flag is read by the title's (and the stay-tuned screen's) play button.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace core {

class TitleManager final : public vel::Behaviour {
public:
    /// False when the title screen starts; true once its opening animation has ended.
    static inline bool launchPlayButton = false;

    /// The lid that swings open (the object that turns: its pivot is the hinge).
    vel::ObjectRef lid;

    /// Degrees the lid turns per physics step, counter-clockwise.
    static constexpr float kLidStepDegrees = 4.0f;
    /// The lid stops once its rotation quaternion's z reaches this (sin 53.13°: just past 106°).
    static constexpr float kLidStopQuatZ = 0.8f;
    /// A lid at or below this height is taken as already fallen open.
    static constexpr float kLidFloorY = -3.0f;

    static void describe(vel::Describe<TitleManager>& d) { d.field("lid", &TitleManager::lid); }

    void start() override;
    void fixedUpdate() override;

    /// The lid has turned at least once (tests read it).
    bool containerMoved() const { return containerWasMoving; }

private:
    bool containerWasMoving = false;
};

}  // namespace core
