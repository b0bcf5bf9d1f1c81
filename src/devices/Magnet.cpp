/*
 * Turns the polled levelStarted and levelRestarted flags into one switch of the child "Effector"
 * each way, with launched as the latch. Entering colliders sound only while levelStarted is set,
 * whatever the latch says.
 */
#include "devices/Magnet.h"

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"

namespace devices {

using core::LevelManager;

void Magnet::describe(vel::Describe<Magnet>& d) {
    d.field("sound", &Magnet::sound);
}

void Magnet::update() {
    vel::GameObject* effector = gameObject().find("Effector");
    if (LevelManager::levelStarted && !launched) {
        if (effector) effector->setActive(true);
        // Set even without an "Effector", so the latch follows the run either way.
        launched = true;
    }
    if (LevelManager::levelRestarted && launched) {
        if (effector) effector->setActive(false);
        launched = false;
    }
}

void Magnet::onTriggerEnter(vel::Collider2D& other) {
    if (LevelManager::levelStarted && other.gameObject().layer == kMagneticLayer)
        core::playOneShot(sound, core::kClickVolume);
}

}  // namespace devices
