// Resetting and naming the shared level state.
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/TitleManager.h"
#include "platform/GameObject.h"
#include "platform/StateFields.h"

namespace core {

// Puts the shared fields back to their starting values. They are statics, so they outlive any one
// object or scene and keep the last level's values until something writes them.
void resetSharedState() {
    // Clearing these flags does not by itself stop a device that keeps its own latch: Airship goes
    // on flying on its launched flag until it sees levelRestarted true.
    LevelManager::levelStarted = false;
    LevelManager::levelRestarted = false;
    LevelManager::levelReplay = false;
    LevelManager::levelNumber = 0;
    LevelManager::screenHeight = 0;
    LevelManager::screenWidth = 0;
    LevelManager::lastTouched = vel::ObjectRef();
    LevelManager::totalTargets = 0;
    LevelManager::targetsCompleted = 0;
    LevelManager::levelCompleted = false;
    // The one flag that resets to true, so a level counts as paused until other code clears it.
    LevelManager::levelPaused = true;
    LevelManager::coinsCollected = 0;
    LevelManager::coin1Position = {};
    LevelManager::coin2Position = {};
    LevelManager::coin3Position = {};
    LevelManager::solution = vel::ObjectRef();
    LevelManager::canvasDisplayed = false;
    LevelManager::introRobot = false;
    GameManager::solvedCounter = 0;
    GameManager::nextSceneName.clear();
    GameManager::initialisedThisRun = false;
    TitleManager::launchPlayButton = false;
}

// Gives the shared fields names to be reached by. The names carry no class, so the fields of three
// classes share one set and a new name must differ from them all. The coin positions, solution and
// initialisedThisRun are reset above but get no name here. The setter of lastTouched ignores its
// value and returns false.
void registerSharedStateFields() {
    using vel::StateFields;
    StateFields::bind("levelStarted", LevelManager::levelStarted);
    StateFields::bind("levelRestarted", LevelManager::levelRestarted);
    StateFields::bind("levelReplay", LevelManager::levelReplay);
    StateFields::bind("levelNumber", LevelManager::levelNumber);
    StateFields::bind("screenHeight", LevelManager::screenHeight);
    StateFields::bind("screenWidth", LevelManager::screenWidth);
    StateFields::bind("totalTargets", LevelManager::totalTargets);
    StateFields::bind("targetsCompleted", LevelManager::targetsCompleted);
    StateFields::bind("levelCompleted", LevelManager::levelCompleted);
    StateFields::bind("levelPaused", LevelManager::levelPaused);
    StateFields::bind("coinsCollected", LevelManager::coinsCollected);
    StateFields::bind("canvasDisplayed", LevelManager::canvasDisplayed);
    StateFields::bind("introRobot", LevelManager::introRobot);
    StateFields::bind("solvedCounter", GameManager::solvedCounter);
    StateFields::bind("nextSceneName", GameManager::nextSceneName);
    StateFields::bind("launchPlayButton", TitleManager::launchPlayButton);
    // Object references read as the name of what they point at ("" when empty).
    StateFields::add({"lastTouched",
                      [] { return vel::StateValue(LevelManager::lastTouched ? LevelManager::lastTouched->name : ""); },
                      [](const vel::StateValue&) { return false; }});
}

}  // namespace core
