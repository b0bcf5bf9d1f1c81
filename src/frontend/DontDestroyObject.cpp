#include "frontend/DontDestroyObject.h"

#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/audio/AudioSource.h"

namespace frontend {

void DontDestroyObject::awake() {
    vel::Engine& e = engine();
    vel::GameObject& root = *gameObject().root();
    // Every way back to the title destroys the running music first. Should one survive anyway,
    // it goes now: two music objects would play two tunes over each other.
    if (root.name == kMusicObject) {
        for (vel::GameObject* other : e.roots()) {
            if (other != &root && other->name == kMusicObject && !other->destroying()) {
                vel::Log::debug("BackgroundMusic replaced");
                other->setActive(false);
                e.destroy(other);
            }
        }
    }
    e.dontDestroyOnLoad(&root);

    if (vel::Prefs::getInt(core::kMusic) != 0) return;
    // This object is the music; the lookup by name covers the behaviour placed elsewhere.
    vel::GameObject* music = gameObject().name == kMusicObject ? &gameObject() : e.find(kMusicObject);
    if (vel::AudioSource* source = music ? music->getComponent<vel::AudioSource>() : nullptr)
        source->setMute(true);
}

}  // namespace frontend
