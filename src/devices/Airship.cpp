#include "devices/Airship.h"

#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "devices/Heading.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody2D.h"

namespace devices {

using core::LevelManager;

void Airship::update() {
    auto* engineSound = gameObject().getComponent<vel::AudioSource>();
    if (LevelManager::levelStarted || launched) {
        if (!launched) {
            // The engine runs whatever the sound switch says, muted while the player has sound off.
            if (engineSound) {
                engineSound->setMute(vel::Prefs::getInt(core::kSound) != 1);
                engineSound->setEnabled(true);
            }
            launched = true;
        }
        // Not once the stop is under way: the part's put-back has stilled the ship, and a velocity
        // given now would carry it off on its kinematic body while the machine stands at rest.
        if (!LevelManager::levelRestarted)
            if (auto* rb = gameObject().getComponent<vel::Rigidbody2D>())
                rb->setVelocity(heading(transform()) * kSpeed);
    }
    if (LevelManager::levelRestarted) {
        if (engineSound) engineSound->setEnabled(false);
        launched = false;
    }
}

}  // namespace devices
