#pragma once
// What the rating prompt's three buttons share: the click, the analytics answer and where the
// game goes on.
#include "platform/Refs.h"

namespace vel {
class Engine;
}  // namespace vel

namespace services {
class UAReporting;
}

namespace frontend::rate {

constexpr float kActionDelay = 0.15f;

/// Plays the click at full volume (when the sound switch is on).
void click(const vel::ClipRef& clip);
/// Sends one of the answers through the scene's "UAReporting", when it has one.
void report(vel::Engine& engine, void (services::UAReporting::*answer)());
/// Loads the scene the player was heading for (`nextSceneName`); the level select when there is
/// none yet (the prompt opened from an intro screen before any Next) or it names no scene.
void goOn(vel::Engine& engine);

}  // namespace frontend::rate
