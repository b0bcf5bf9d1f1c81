/*
 * Drives the level's control panel: a press, or the back key for pause, is routed by the object's
 * name to starting or stopping the run, pausing or skipping. The run state lives in LevelManager's
 * statics, which the in-level screens and guides also read and change. Starting and stopping must
 * mirror each other, since the level is reset in place and not reloaded. Skipping goes through
 * several exits, and only some of them load a scene directly.
 */
#include "level/LevelButtons.h"

#include <charconv>

#include "core/BackKey.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "core/Scenes.h"
#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/input/Input.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/Services.h"
#include "services/AdsScripts.h"
#include "services/UAReporting.h"

namespace level {

using core::GameManager;
using core::LevelManager;
using vel::Prefs;

namespace {
// Gives 0 when the text doesn't start with a number or the value doesn't fit an int.
int parseInt(const std::string& s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}
}  // namespace

void LevelButtons::describe(vel::Describe<LevelButtons>& d) {
    d.field("playSprite", &LevelButtons::playSprite)
        .field("stopSprite", &LevelButtons::stopSprite)
        .field("coin1", &LevelButtons::coin1)
        .field("coin2", &LevelButtons::coin2)
        .field("coin3", &LevelButtons::coin3)
        .field("clickSound", &LevelButtons::clickSound)
        .field("canvasPause", &LevelButtons::canvasPause);
    d.operation("LoadNextLevel", &LevelButtons::LoadNextLevel);
}

void LevelButtons::onPointerDown() {
    // A finger on an interface element drawn over the panel must not also press the button behind
    // it.
    if (vel::Input::isPointerOverInterface()) return;
    buttonName = gameObject().name;
    if (buttonName == "CPanel Start")
        StartStop();
    else if (buttonName == "CPanel Pause")
        Pause();
    else if (buttonName == "CPanel Skip")
        Skip();
}

void LevelButtons::update() {
    // Only a running level pauses from the keys, and only while nothing covers it.
    if (gameObject().name != "CPanel Pause" || !LevelManager::levelStarted) return;
    if (LevelManager::canvasDisplayed || LevelManager::levelCompleted) return;
    // Asked last, so the key is taken only when this button will act on it; with the pause screen
    // up it is left for that screen's resume.
    if (core::takeBackKey()) {
        buttonName = gameObject().name;
        Pause();
    }
}

void LevelButtons::showSprite(const vel::SpriteRef& sprite) {
    if (vel::GameObject* start = engine().find("CPanel Start"))
        if (auto* r = start->getComponent<vel::SpriteRenderer>()) r->setSprite(sprite);
}

// The move is relative, so each -2 at a start needs one +2 at the stop or replay; a missed one
// would leave the shelf 2 units off.
void LevelButtons::moveShelf(float dy) {
    if (vel::GameObject* shelf = engine().find("Parts Shelf(Clone)")) {
        vel::Vec3 p = shelf->transform().position();
        shelf->transform().setPosition({p.x, p.y + dy, p.z});
    }
}

// Starts when idle, stops when running, and does neither while a canvas is up. A completed level
// can't be stopped from here.
void LevelButtons::StartStop() {
    if (!LevelManager::levelStarted && !LevelManager::canvasDisplayed) {
        LevelManager::coinsCollected = 0;
        // Behaviours that work per frame (timers, per-frame moves) see the physics steps fall in
        // the frames as they fell in the first run: a run after a stop is that run again.
        vel::Engine& e = engine();
        if (firstStartPhase)
            e.setStepPhase(*firstStartPhase);
        else
            firstStartPhase = e.stepPhase();
        LevelManager::levelStarted = true;
        LevelManager::levelRestarted = false;
        showSprite(stopSprite);
        core::playOneShot(clickSound, core::kClickVolume);
        moveShelf(-2);
    } else if (!LevelManager::levelCompleted && !LevelManager::canvasDisplayed) {
        LevelManager::levelStarted = false;
        LevelManager::levelRestarted = true;
        // Targets reached in the stopped run must not count towards the next one.
        LevelManager::targetsCompleted = 0;
        showSprite(playSprite);
        core::playOneShot(clickSound, core::kClickVolume);
        moveShelf(2);
        LevelManager::coinsCollected = 0;
        vel::Engine& e = engine();
        // Some coins may have been taken and others not, so the leftovers are cleared and the
        // whole set is made again at the recorded positions.
        for (const char* name : {"Coin1(Clone)", "Coin2(Clone)", "Coin3(Clone)"})
            if (vel::GameObject* c = e.find(name)) e.destroy(c);
        // Fresh coins keep their names ("Coin1(Clone)"...) because the templates are Coin1, Coin2, Coin3.
        if (!coin1.empty()) e.instantiate(coin1, LevelManager::coin1Position);
        if (!coin2.empty()) e.instantiate(coin2, LevelManager::coin2Position);
        if (!coin3.empty()) e.instantiate(coin3, LevelManager::coin3Position);
    }
    LevelManager::coinsCollected = 0;
}

void LevelButtons::Pause() {
    if (LevelManager::canvasDisplayed || LevelManager::levelCompleted) return;
    engine().instantiate(canvasPause, {0, 0, 0});
    LevelManager::levelPaused = true;
    core::playOneShot(clickSound, core::kClickVolume);
    // Also blocks a second press: Pause returns early while this is set, so only one pause screen
    // is created.
    LevelManager::canvasDisplayed = true;
}

// Tries the exits in order: the last level opens the closing scene, an already open next level
// loads without a video, the first skip of a locked one asks the player, and later skips go
// straight to the video.
void LevelButtons::Skip() {
    if (LevelManager::canvasDisplayed) return;
    core::playOneShot(clickSound, core::kClickVolume);
    vel::Engine& e = engine();
    if (vel::GameObject* reporting = e.find("UAReporting"))
        if (auto* ua = reporting->getComponent<services::UAReporting>()) ua->LevelSkipped();

    const int n = parseInt(e.activeSceneName());
    tempScenInt = n + 1;
    if (n == core::kLastLevel) {
        vel::Log::debug("OPEN STAY TUNES");
        e.loadScene(core::kStayTunedScene);
        return;
    }
    // The key is that of the level after this one: on scene "7" it is level 8 that is looked up.
    if (Prefs::getInt(core::levelKey(tempScenInt)) != core::kLevelNotUnlocked) {
        // The next level is open already: no video.
        PrepareNextLevel();
        // PrepareNextLevel has just set the time scale to 1, so the delay can run out.
        invoke(&LevelButtons::LoadNextLevel, kLoadDelay);
        return;
    }
    const int asked = Prefs::getInt(core::kInitialSkip);
    if (asked <= 0) {
        // Asked once per install; the answer "NO" counts as asked.
        Prefs::setInt(core::kInitialSkip, asked + 1);
        vel::DialogService& dialog = vel::Services::dialog();
        dialog.create(kSkipTitle, kSkipMessage);
        // The answer comes later; by then this button may be gone with its level.
        vel::ObjectRef self(&gameObject());
        // The reference is copied into the callback and resolved only when the answer comes; if
        // the object is gone or being destroyed, the answer is dropped.
        dialog.addPositiveButton("YES", [self] {
            vel::GameObject* o = self.get();
            if (auto* buttons = o && !o->destroying() ? o->getComponent<LevelButtons>() : nullptr) {
                buttons->RequestVideo();
                buttons->PrepareNextLevel();
            }
        });
        // The level stays as it is, but the question is already counted, so the next press on Skip
        // goes to the video without asking.
        dialog.addNeutralButton("NO", [] {});
        dialog.show();
        return;
    }
    RequestVideo();
    PrepareNextLevel();
}

// Without the ads object or its component this returns quietly, and the callers still go on to
// PrepareNextLevel.
void LevelButtons::RequestVideo() {
    vel::GameObject* o = engine().find("AdsScripts");
    auto* ads = o ? o->getComponent<services::AdsScripts>() : nullptr;
    if (!ads) return;
    // Set before the call, because ShowAd is passed only the kind of ad.
    ads->myPlacementId = ads->rewardedAdUnit;
    ads->ShowAd(services::AdsScripts::kRewardedVideo);
}

void LevelButtons::PrepareNextLevel() {
    // Worked out again from the scene name, so the dialog's callback doesn't depend on what Skip
    // left in tempScenInt.
    tempScenInt = parseInt(engine().activeSceneName()) + 1;
    GameManager::nextSceneName = std::to_string(tempScenInt);
    engine().time().timeScale = 1;
    core::playOneShot(clickSound, core::kClickVolume);
}

void LevelButtons::LoadNextLevel() {
    vel::Log::debug("LEVEL LOAD");
    // Uses the next scene index, not the name stored by PrepareNextLevel, so the two agree only
    // while levels are indexed in number order.
    engine().loadScene(engine().activeSceneIndex() + 1);
}

}  // namespace level
