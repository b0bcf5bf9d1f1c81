/*
 * Prepares the stored progress once per process; a flag, set before anything is written, keeps a
 * later start from repeating it.
 */
#include "core/GameManager.h"

#include "core/StoredKeys.h"
#include "platform/Prefs.h"
#include "platform/services/Services.h"

namespace core {

void GameManager::start() {
    if (!initialisedThisRun) initialiseStore();
}

void GameManager::initialiseStore() {
    initialisedThisRun = true;
    // Written on every app start, unlike the block below.
    vel::Prefs::setInt(kTotalLevelsKey, kTotalLevels);
    if (vel::Prefs::getInt(kFirstRunComplete) == 0) {
        vel::Prefs::setInt(kPlatform, static_cast<int>(vel::Services::platform().id()));
        vel::Prefs::setFloat(kVersion, kStoredVersion);
        vel::Prefs::setInt(levelKey(1), kLevelUnlocked);
        vel::Prefs::setInt(kFirstRunComplete, 1);
        // Set on the first run only, so a player's own choice outlasts later starts.
        vel::Prefs::setInt(kMusic, 1);
        vel::Prefs::setInt(kSound, 1);
    }
    if (vel::Prefs::getInt(kPlatform) == kPlatformIos) vel::Services::leaderboard().authenticate();
}

}  // namespace core
