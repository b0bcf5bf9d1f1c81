#include "level/LevelButtons.h"

#include "core/BackKey.h"
#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/SpriteRenderer.h"

namespace level {

using core::LevelManager;

void LevelButtons::describe(vel::Describe<LevelButtons>& d) {
    d.field("playSprite", &LevelButtons::playSprite)
        .field("stopSprite", &LevelButtons::stopSprite)
        .field("coin1", &LevelButtons::coin1)
        .field("coin2", &LevelButtons::coin2)
        .field("coin3", &LevelButtons::coin3)
        .field("clickSound", &LevelButtons::clickSound)
        .field("canvasPause", &LevelButtons::canvasPause);
}

void LevelButtons::onPointerDown() {
    if (vel::Input::isPointerOverInterface()) return;
    buttonName = gameObject().name;
    if (buttonName == "CPanel Start")
        StartStop();
    else if (buttonName == "CPanel Pause")
        Pause();
    // "CPanel Skip": the skip through a rewarded video is not in the game yet; the press does nothing.
}

void LevelButtons::update() {
    // Only a running level pauses from the keys, and only while nothing covers it.
    if (gameObject().name != "CPanel Pause" || !LevelManager::levelStarted) return;
    if (LevelManager::canvasDisplayed || LevelManager::levelCompleted) return;
    if (core::takeBackKey()) {
        buttonName = gameObject().name;
        Pause();
    }
}

void LevelButtons::showSprite(const vel::SpriteRef& sprite) {
    if (vel::GameObject* start = engine().find("CPanel Start"))
        if (auto* r = start->getComponent<vel::SpriteRenderer>()) r->setSprite(sprite);
}

void LevelButtons::moveShelf(float dy) {
    if (vel::GameObject* shelf = engine().find("Parts Shelf(Clone)")) {
        vel::Vec3 p = shelf->transform().position();
        shelf->transform().setPosition({p.x, p.y + dy, p.z});
    }
}

void LevelButtons::StartStop() {
    if (!LevelManager::levelStarted && !LevelManager::canvasDisplayed) {
        LevelManager::coinsCollected = 0;
        LevelManager::levelStarted = true;
        LevelManager::levelRestarted = false;
        showSprite(stopSprite);
        core::playOneShot(clickSound, core::kClickVolume);
        moveShelf(-2);
    } else if (!LevelManager::levelCompleted && !LevelManager::canvasDisplayed) {
        LevelManager::levelStarted = false;
        LevelManager::levelRestarted = true;
        LevelManager::targetsCompleted = 0;
        showSprite(playSprite);
        core::playOneShot(clickSound, core::kClickVolume);
        moveShelf(2);
        LevelManager::coinsCollected = 0;
        vel::Engine& e = engine();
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
    LevelManager::canvasDisplayed = true;
}

}  // namespace level
