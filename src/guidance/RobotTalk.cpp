/*
 * Plays the configured clip at full volume on each callback, and stays silent when no clip is set.
 */
#include "guidance/RobotTalk.h"

#include "platform/audio/Audio.h"

namespace guidance {

void RobotTalk::onStateIK(vel::Animator& /*animator*/, const vel::AnimatorStateInfo& /*state*/) {
    if (!sound.empty()) vel::Audio::device().playOneShot(sound.name, {0, 0, -10}, 1.0f);
}

}  // namespace guidance
