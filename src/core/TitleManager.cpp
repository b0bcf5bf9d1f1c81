#include "core/TitleManager.h"

#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"

namespace core {

void TitleManager::start() {
    launchPlayButton = false;
    // The level select keeps the title music playing when it is entered from here.
    vel::Prefs::setString(kPreviousScene, engine().activeSceneName());
}

void TitleManager::fixedUpdate() {
    if (!lid) return;
    vel::Transform& t = lid->transform();
    if (t.rotation().z < kLidStopQuatZ && t.position().y > kLidFloorY) {
        t.rotateZ(kLidStepDegrees);
        containerWasMoving = true;
        return;
    }
    // A lid that never moved (placed open in the scene) never starts the play button.
    if (containerWasMoving) launchPlayButton = true;
}

}  // namespace core
