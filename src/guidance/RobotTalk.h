#pragma once
// A state behaviour of the robot's animator: a chirp at every inverse-kinematics pass of its state.
// It plays whatever the stored sound switch says (the robot's other sounds respect it).
#include "platform/Refs.h"
#include "platform/anim/StateBehaviour.h"

namespace guidance {

class RobotTalk final : public vel::StateBehaviour {
public:
    vel::ClipRef sound;

    static void describe(vel::Describe<RobotTalk>& d) { d.field("sound", &RobotTalk::sound); }
    void onStateIK(vel::Animator& animator, const vel::AnimatorStateInfo& state) override;
};

}  // namespace guidance
