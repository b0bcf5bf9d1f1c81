/*
 * Hands a clip to the audio device, reading the stored sound switch afresh at every call.
 */
#include "core/OneShot.h"

#include "core/StoredKeys.h"
#include "platform/Prefs.h"
#include "platform/audio/Audio.h"

namespace core {

void playOneShot(const vel::ClipRef& clip, float volume) {
    if (clip.empty() || vel::Prefs::getInt(kSound) != 1) return;
    vel::Audio::device().playOneShot(clip.name, {0, 0, -10}, volume);
}

}  // namespace core
