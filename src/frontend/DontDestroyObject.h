#pragma once
// On the background music object: keeps it playing through every later scene, muted from the start
// when the player has switched music off.
#include "platform/Component.h"

namespace frontend {

class DontDestroyObject final : public vel::Behaviour {
public:
    /// The name by which the level select, the levels and the in-level switches find the music.
    static constexpr const char* kMusicObject = "BackgroundMusic";

    void awake() override;
};

}  // namespace frontend
