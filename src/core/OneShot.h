#pragma once
// The game's one-shot sound: a clip played once at the world point (0, 0, -10), only while the
// stored "sound" switch reads 1.
#include "platform/Refs.h"

namespace core {

constexpr float kClickVolume = 1.0f;  // clicks, devices, the robot's jump
constexpr float kSoftVolume = 0.5f;   // coins, the robot's talk

void playOneShot(const vel::ClipRef& clip, float volume);

}  // namespace core
