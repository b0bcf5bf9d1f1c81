#include "level/GUILevelClearCoins.h"

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace level {

void GUILevelClearCoins::describe(vel::Describe<GUILevelClearCoins>& d) {
    d.field("sound", &GUILevelClearCoins::sound);
    d.operation("DisplayCoin1", &GUILevelClearCoins::DisplayCoin1);
    d.operation("DisplayCoin2", &GUILevelClearCoins::DisplayCoin2);
    d.operation("DisplayCoin3", &GUILevelClearCoins::DisplayCoin3);
    d.operation("enablePause", &GUILevelClearCoins::enablePause);
}

// The machine keeps running under the clear screen and may still take coins, but the record was
// written at the clear: the screen shows that count, not one that grows while it plays.
void GUILevelClearCoins::start() {
    coins = core::LevelManager::coinsCollected;
    if (coins >= 1) invoke(&GUILevelClearCoins::DisplayCoin1, kFirstDelay);
}

void GUILevelClearCoins::show(const char* child) {
    core::playOneShot(sound, core::kSoftVolume);
    for (auto& c : gameObject().children())
        if (c->name == child) {
            c->setActive(true);
            break;
        }
}

void GUILevelClearCoins::DisplayCoin1() {
    show("Coin1");
    if (coins >= 2) invoke(&GUILevelClearCoins::DisplayCoin2, kNextDelay);
}

void GUILevelClearCoins::DisplayCoin2() {
    show("Coin2");
    if (coins >= 3) invoke(&GUILevelClearCoins::DisplayCoin3, kNextDelay);
}

void GUILevelClearCoins::DisplayCoin3() {
    show("Coin3");
    invoke(&GUILevelClearCoins::enablePause, kNextDelay);
}

void GUILevelClearCoins::enablePause() { engine().time().timeScale = 0; }

}  // namespace level
