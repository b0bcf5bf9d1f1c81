#pragma once
// What one app start owns outside the engine, for fixtures that play whole screens: an in-memory
// store, a recording audio device, local services that open nothing, the shared state and the log
// cleared, and a 1280 x 720 screen.
#include <memory>

#include "core/LevelManager.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/audio/Audio.h"
#include "platform/input/Screen.h"
#include "platform/services/Services.h"

namespace test {

inline void beginProcess(std::unique_ptr<vel::PrefsStore>& store, std::unique_ptr<vel::NullAudioDevice>& audio) {
    store = std::make_unique<vel::PrefsStore>();
    audio = std::make_unique<vel::NullAudioDevice>();
    vel::Prefs::use(store.get());
    vel::Audio::use(audio.get());
    vel::Services::reset();
    vel::Services::install(std::make_unique<vel::DesktopLinks>(""));  // records, opens nothing
    core::resetSharedState();
    vel::Log::clear();
    vel::Screen::setSize(1280, 720);
}

/// After the engine is gone: puts the process-wide choices back.
inline void endProcess() {
    vel::Services::reset();
    vel::Audio::use(nullptr);
    vel::Prefs::use(nullptr);
    core::resetSharedState();
    vel::Log::clear();
}

}  // namespace test
