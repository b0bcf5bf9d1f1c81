#pragma once
// The tutorial robot: jumps in once no in-level screen covers the level, stands at its place and
// says whatever its balloon holds each time a tutorial marks a new text (`textUpdated` false).
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace guidance {

class Robot final : public vel::Behaviour {
public:
    vel::ObjectRef speechBaloon;  // "Speech Balloon", whose child "Text" holds the words
    bool textUpdated = false;     // false: a speech waits to be spoken
    vel::ObjectRef animator;      // the object whose Animator plays the robot
    vel::ClipRef jump;
    vel::ClipRef talk;
    vel::ClipRef talk2;

    static void describe(vel::Describe<Robot>& d);
    void update() override;

    static constexpr vel::Vec3 kStandAt{4.7f, -2.0f, 0.0f};

private:
    // The shared speech cycle (guidance/RobotHost.h) keeps its state here.
    template <class H> friend void showRobot(H&, vel::Vec3);
    template <class H> friend void askForSpeech(H&);
    template <class H> friend void speak(H&);
    bool talkSwitch = false;  // false: `talk` comes next, true: `talk2`
    bool jumpSoundPlayed = false;  // the jump-in sound has been dealt with
    bool talkSoundPlayed = false;  // this speech's talking sound has been dealt with
};

}  // namespace guidance
