/*
 * Carries out the button actions of the in-level screens by changing LevelManager's static flags,
 * the stored switches and the engine's time scale, then closing the screen or loading a scene. One
 * class serves every screen, so start and update first look at which objects or names are present.
 * Most exits click and leave through a short delayed load, which needs time to be running; that is
 * why they set the time scale to 1 first. The statics outlive a scene load, so the handlers that
 * begin a level afresh reset them by hand.
 */
#include "level/GUIManager.h"

#include <charconv>
#include <string>

#include "core/GameManager.h"
#include "core/BackKey.h"
#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "core/Scenes.h"
#include "core/StoredKeys.h"
#include "level/GUILevelClearCoins.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/UIElement.h"

namespace level {

using core::GameManager;
using core::LevelManager;
using vel::Prefs;

namespace {
// Reads the leading number: "12" gives 12. Text that doesn't start with a number, or a value too
// large for int, leaves 0.
int parseInt(const std::string& s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Accepts null, so a lookup result can be passed straight in, and writes to whichever of the two
// text components the object has.
void setText(vel::GameObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->getComponent<vel::UIText>()) t->setText(text);
    if (auto* t = o->getComponent<vel::TextLabel>()) t->setText(text);
}

// Null when the object or its audio source is absent; the caller has to check.
vel::AudioSource* backgroundMusic(vel::Engine& e) {
    vel::GameObject* o = e.find("BackgroundMusic");
    return o ? o->getComponent<vel::AudioSource>() : nullptr;
}
}  // namespace

void GUIManager::describe(vel::Describe<GUIManager>& d) {
    d.field("playSprite", &GUIManager::playSprite)
        .field("soundOn", &GUIManager::soundOn)
        .field("soundOff", &GUIManager::soundOff)
        .field("musicOn", &GUIManager::musicOn)
        .field("musicOff", &GUIManager::musicOff)
        .field("clickSound", &GUIManager::clickSound)
        .field("coin1", &GUIManager::coin1)
        .field("coin2", &GUIManager::coin2)
        .field("coin3", &GUIManager::coin3);
    d.operation("IntroPlay", &GUIManager::IntroPlay)
        .operation("IntroMenu", &GUIManager::IntroMenu)
        .operation("IntroClose", &GUIManager::IntroClose)
        .operation("IntroSound", &GUIManager::IntroSound)
        .operation("IntroMusic", &GUIManager::IntroMusic)
        .operation("PauseClickResume", &GUIManager::PauseClickResume)
        .operation("PauseClickReset", &GUIManager::PauseClickReset)
        .operation("ClearClickRetry", &GUIManager::ClearClickRetry)
        .operation("ClearClickReplay", &GUIManager::ClearClickReplay)
        .operation("ClearClickNext", &GUIManager::ClearClickNext)
        .operation("ClearClickMenu", &GUIManager::ClearClickMenu)
        .operation("LoadLevelsScene", &GUIManager::LoadLevelsScene)
        .operation("RestartLevel", &GUIManager::RestartLevel)
        .operation("LoadNextLevel", &GUIManager::LoadNextLevel);
}

// With 13 as the limit, 12 clears give false and 13 give true, unless a 1 is stored under
// kDontAsk.
bool GUIManager::ratingPromptDue() {
    return Prefs::getInt(core::kDontAsk) != 1 && GameManager::solvedCounter >= kClearsBeforePrompt;
}

void GUIManager::click() { core::playOneShot(clickSound, core::kClickVolume); }

// The counter goes back to 0 first, so another 13 clears are needed before the next prompt.
void GUIManager::openRatingPrompt() {
    GameManager::solvedCounter = 0;
    engine().loadScene(core::kRateScene);
}

// Setting the time scale to 1 isn't enough on the clear screen: a freeze booked by the third coin
// could still fall within the 0.15 s leave delay and stop the pending load. The search starts at
// the root so that it finds the coin component anywhere in this screen.
void GUIManager::keepTimeRunning() {
    for (auto* coins : gameObject().root()->getComponentsInChildren<GUILevelClearCoins>()) coins->cancelFreeze();
}

// Looks the switch up afresh on each use. If it is missing, ref is left null and no picture
// changes.
void GUIManager::showSwitch(vel::ObjectRef& ref, const char* name, const vel::SpriteRef& picture) {
    ref = engine().find(name);
    if (!ref) return;
    if (auto* image = ref->getComponent<vel::UIImage>()) image->setOverrideSprite(picture);
}

void GUIManager::start() {
    vel::Engine& e = engine();
    // Only a screen with a goal label is filled in. The text needs the level manager's instance,
    // while the number is static and is set even without one.
    if (vel::GameObject* goal = e.find("Goal Text")) {
        vel::GameObject* manager = e.find("Level Manager");
        if (auto* lm = manager ? manager->getComponent<LevelManager>() : nullptr) setText(goal, lm->goalText);
        setText(e.find("Goal Number"), std::to_string(LevelManager::levelNumber));
    }
    // Finding "Music" stands for both switches being on this screen. Any stored value other than 1
    // shows the off picture.
    if (e.find("Music")) {
        showSwitch(music, "Music", Prefs::getInt(core::kMusic) == 1 ? musicOn : musicOff);
        showSwitch(sound, "Sound", Prefs::getInt(core::kSound) == 1 ? soundOn : soundOff);
    }
}

// ---- intro screen ----

void GUIManager::IntroPlay() {
    LevelManager::coinsCollected = 0;
    engine().time().timeScale = 1;
    click();
    LevelManager::levelPaused = false;
    // The guides wait for this flag: their robot and first hand appear only once it is false.
    LevelManager::canvasDisplayed = false;
    if (vel::GameObject* intro = engine().find("Level Intro(Clone)")) engine().destroy(intro);
}

void GUIManager::IntroMenu() {
    engine().time().timeScale = 1;
    click();
    // When the prompt opens, its scene replaces this one first and the delayed load dies with it.
    if (ratingPromptDue()) openRatingPrompt();
    invoke(&GUIManager::LoadLevelsScene, kLeaveDelay);
}

void GUIManager::IntroClose() {
    engine().time().timeScale = 1;
    click();
    invoke(&GUIManager::LoadLevelsScene, kLeaveDelay);
}

// Switching off makes no click; switching on stores the new value before it clicks.
void GUIManager::IntroSound() {
    if (Prefs::getInt(core::kSound) == 1) {
        showSwitch(sound, "Sound", soundOff);
        Prefs::setInt(core::kSound, 0);
    } else {
        // The click needs running time to be heard; the game then stays frozen behind the screen
        // until Play (or leaving) sets the time scale back.
        Prefs::setInt(core::kSound, 1);
        engine().time().timeScale = 1;
        click();
        engine().time().timeScale = 0;
        showSwitch(sound, "Sound", soundOn);
    }
}

// The source is muted, not stopped, and the choice is stored even when no music object is found.
void GUIManager::IntroMusic() {
    vel::AudioSource* source = backgroundMusic(engine());
    if (Prefs::getInt(core::kMusic) == 1) {
        showSwitch(music, "Music", musicOff);
        Prefs::setInt(core::kMusic, 0);
        if (source) source->setMute(true);
    } else {
        Prefs::setInt(core::kMusic, 1);
        showSwitch(music, "Music", musicOn);
        if (source) source->setMute(false);
    }
}

// ---- pause screen ----

void GUIManager::update() {
    // The name is tested first, so the intro and clear screens, which carry this class too, never
    // take the key.
    if (gameObject().name == "Level Pause(Clone)" && core::takeBackKey()) PauseClickResume();
}

// levelStarted is left alone, so a run that was going when the pause opened is still a run
// afterwards.
void GUIManager::PauseClickResume() {
    LevelManager::levelPaused = false;
    engine().time().timeScale = 1;
    click();
    LevelManager::canvasDisplayed = false;
    if (vel::GameObject* pause = engine().find("Level Pause(Clone)")) engine().destroy(pause);
}

void GUIManager::PauseClickReset() {
    engine().time().timeScale = 1;
    click();
    // Reloads the current scene at once, without the delay that Retry uses.
    engine().loadScene(engine().activeSceneIndex());
}

// ---- clear screen ----

void GUIManager::ClearClickRetry() {
    // The scene load won't reset these static values, so a retry would otherwise begin as
    // completed, with the old target and coin counts.
    LevelManager::levelCompleted = false;
    engine().time().timeScale = 1;
    keepTimeRunning();
    LevelManager::levelStarted = false;
    LevelManager::levelRestarted = true;
    LevelManager::targetsCompleted = 0;
    LevelManager::coinsCollected = 0;
    click();
    invoke(&GUIManager::RestartLevel, kLeaveDelay);
}

// Puts the level back to its pre-run state without loading a scene, so whatever a run changed has
// to be undone here: flags, counts, the start button's picture, the shelf and the coins.
void GUIManager::ClearClickReplay() {
    vel::Engine& e = engine();
    vel::Log::debug("Replay Clicked");
    e.time().timeScale = 1;
    click();

    LevelManager::levelStarted = false;
    LevelManager::levelRestarted = true;
    LevelManager::levelReplay = true;
    LevelManager::targetsCompleted = 0;
    LevelManager::levelCompleted = false;
    LevelManager::coinsCollected = 0;

    if (vel::GameObject* start = e.find("CPanel Start"))
        if (auto* r = start->getComponent<vel::SpriteRenderer>()) r->setSprite(playSprite);
    if (vel::GameObject* shelf = e.find("Parts Shelf(Clone)")) {
        vel::Vec3 p = shelf->transform().position();
        // Undoes the 2 units by which LevelButtons::StartStop lowered the shelf at the start of
        // the run.
        shelf->transform().setPosition({p.x, p.y + 2, p.z});
    }

    // Coins that weren't taken are still in place and would double up with the fresh ones.
    for (const char* name : {"Coin1(Clone)", "Coin2(Clone)", "Coin3(Clone)"})
        if (vel::GameObject* c = e.find(name)) e.destroy(c);
    // The templates are Coin1, Coin2 and Coin3, so the fresh coins are again "Coin1(Clone)"...
    if (!coin1.empty()) e.instantiate(coin1, LevelManager::coin1Position);
    if (!coin2.empty()) e.instantiate(coin2, LevelManager::coin2Position);
    if (!coin3.empty()) e.instantiate(coin3, LevelManager::coin3Position);

    LevelManager::canvasDisplayed = false;
    // This component sits on the clear screen's root, so its own screen goes last.
    if (vel::GameObject* clear = e.find("Level Clear(Clone)")) e.destroy(clear);
}

void GUIManager::ClearClickNext() {
    // Scene "7" gives "8"; a scene name without a leading number counts as 0 and gives "1".
    tempScenInt = parseInt(engine().activeSceneName()) + 1;
    GameManager::nextSceneName = std::to_string(tempScenInt);
    engine().time().timeScale = 1;
    keepTimeRunning();
    click();
    if (ratingPromptDue()) openRatingPrompt();
    // As in IntroMenu, this load is dropped if the prompt's scene has taken over; nextSceneName is
    // already set by then.
    invoke(&GUIManager::LoadNextLevel, kLeaveDelay);
}

void GUIManager::ClearClickMenu() {
    engine().time().timeScale = 1;
    engine().loadScene(core::kLevelsScene);
}

// ---- delayed loads ----

void GUIManager::LoadLevelsScene() { engine().loadScene(core::kLevelsScene); }
void GUIManager::RestartLevel() { engine().loadScene(engine().activeSceneIndex()); }
// Goes by scene index and not by nextSceneName, so consecutive levels must have consecutive
// indices.
void GUIManager::LoadNextLevel() { engine().loadScene(engine().activeSceneIndex() + 1); }

}  // namespace level
