#pragma once
// The speech cycle the three robot hosts share (the tutorial robot, the congratulating robot and
// the intro robot). Each host keeps the same fields under the same names; these routines read and
// write them, so the hosts stay separate classes with one way of talking.
#include <string>

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/anim/Animator.h"

namespace guidance {

inline constexpr const char* kJumpState = "Robot_Jump";
inline constexpr const char* kTalkState = "Robot_Talk";
inline constexpr const char* kNewSpeech = "NewSpeech";
inline constexpr const char* kHide = "Hide";

/// The animator the host's `animator` field names (the robot's body), or nullptr.
inline vel::Animator* hostAnimator(const vel::ObjectRef& body) {
    return body ? body->getComponent<vel::Animator>() : nullptr;
}

inline bool inState(const vel::ObjectRef& body, const char* state) {
    vel::Animator* a = hostAnimator(body);
    return a && a->currentStateName() == state;
}

inline void setParameter(const vel::ObjectRef& body, const char* name, bool value) {
    if (vel::Animator* a = hostAnimator(body)) a->setBool(name, value);
}

/// Step 1.1: moves the robot to where it stands while shown, and plays the jump-in sound once
/// while the animator is in its jump (a robot that has already landed has missed it for good).
template <class Host>
void showRobot(Host& h, vel::Vec3 standAt) {
    h.transform().setPosition(standAt);
    if (!h.jumpSoundPlayed && inState(h.animator, kJumpState)) {
        core::playOneShot(h.jump, core::kClickVolume);
        h.jumpSoundPlayed = true;
    }
}

/// Step 1.2: a pending speech asks the animator to talk.
template <class Host>
void askForSpeech(Host& h) {
    if (h.textUpdated) return;
    h.talkSoundPlayed = false;
    setParameter(h.animator, kNewSpeech, true);
}

/// Step 2: once the animator talks, the balloon comes up with one talking sound, the two sounds
/// taking turns from one speech to the next, and the speech counts as spoken.
template <class Host>
void speak(Host& h) {
    if (!inState(h.animator, kTalkState)) return;
    if (!h.talkSoundPlayed) {
        core::playOneShot(h.talkSwitch ? h.talk2 : h.talk, core::kSoftVolume);
        h.talkSoundPlayed = true;
        h.talkSwitch = !h.talkSwitch;
    }
    if (h.speechBaloon) h.speechBaloon->setActive(true);
    setParameter(h.animator, kNewSpeech, false);
    h.textUpdated = true;
}

/// The frame of a host that never leaves: shown while no in-level screen covers the level.
template <class Host>
void speechCycle(Host& h, vel::Vec3 standAt) {
    if (!core::LevelManager::canvasDisplayed) {
        showRobot(h, standAt);
        askForSpeech(h);
    }
    speak(h);
}

}  // namespace guidance
