#pragma once
// The intro robot ("Robot Level Intro"): jumps in when the intro screen closes, says the level's
// introduction and leaves 10 seconds later, or at once when the player first presses a part.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace guidance {

class RobotLevelIntro final : public vel::Behaviour {
public:
    vel::ObjectRef speechBaloon;  // "Speech Balloon", whose child "Text" holds the words
    bool textUpdated = false;     // false: a speech waits to be spoken
    vel::ObjectRef animator;      // the object whose Animator plays the robot
    vel::ClipRef jump;
    vel::ClipRef hide;
    vel::ClipRef talk;
    vel::ClipRef talk2;
    bool hideRobot = false;  // set by the first press on a part: leave now

    static void describe(vel::Describe<RobotLevelIntro>& d);
    void update() override;

    /// Sends the robot away; safe to repeat (only the first run plays the leaving sound).
    void hideRobotMethod();

    static constexpr vel::Vec3 kStandAt{0.57f, -1.97f, 0.0f};
    static constexpr float kStayTime = 10.0f;

private:
    template <class H> friend void showRobot(H&, vel::Vec3);
    template <class H> friend void askForSpeech(H&);
    template <class H> friend void speak(H&);
    bool talkSwitch = false;       // false: `talk` comes next, true: `talk2`
    bool jumpSoundPlayed = false;  // the jump-in sound has been dealt with
    bool talkSoundPlayed = false;  // this speech's talking sound has been dealt with
    bool hideSoundPlayed = false;  // the leaving sound has been dealt with
};

}  // namespace guidance
