#pragma once
// What the runner reads back from a run: the dump's JSON and the records it is made of.
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/services/AnalyticsService.h"

namespace vel {
class Engine;
}

namespace app {

/// The analytics events of this run, or nullptr when the installed service keeps none in memory.
const std::vector<vel::AnalyticsEvent>* recordedEvents();
/// The one-shot clips played so far, in order (sources started for music and loops left out), or
/// nothing when the audio device in use does not record what it plays.
std::optional<std::vector<vel::PlayedSound>> playedSounds();

/// The dump: scene, prefs, state, objects, log, events, sounds (format in docs/automation.md).
std::string dumpJson(const vel::Engine& engine);

}  // namespace app
