/*
 * One class serves both level buttons and navigation buttons, told apart by tag and name. start()
 * paints a level button from the stored state and coins. A press stores its point, the release
 * compares against it, and click() then acts at once for navigation or schedules LoadLevel() for a
 * level. The object's name is the only source of the level number, so renaming a button changes
 * the record it reads and the scene it opens.
 */
#include "frontend/LevelSelectButton.h"

#include <charconv>
#include <string>

#include "core/OneShot.h"
#include "core/Scenes.h"
#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "platform/input/Input.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"

namespace frontend {

namespace {

// Null when either the child or its renderer is missing; callers then skip that picture.
vel::SpriteRenderer* childRenderer(vel::GameObject& button, const char* child) {
    vel::GameObject* o = button.find(child);
    return o ? o->getComponent<vel::SpriteRenderer>() : nullptr;
}

void switchOn(vel::GameObject& button, const char* child, bool on) {
    if (vel::SpriteRenderer* r = childRenderer(button, child)) r->setEnabled(on);
}

int levelState(int level) {
    return vel::Prefs::getInt(core::levelKey(level));
}

}  // namespace

int LevelSelectButton::levelNumber() const {
    const std::string& name = gameObject().name;
    int n = 0;
    // The whole name must parse: "007" gives 7, while "12a" stops at the letter and an empty name
    // reports an error, so both give 0.
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    return ec == std::errc() && end == name.data() + name.size() ? n : 0;
}

void LevelSelectButton::start() {
    // Navigation buttons lack the tag and keep the look the scene gave them.
    if (gameObject().tag == kLevelButtonsTag) applyLevelLook();
}

void LevelSelectButton::applyLevelLook() {
    vel::GameObject& self = gameObject();
    const int n = levelNumber();
    std::vector<vel::TextLabel*> labels = self.getComponentsInChildren<vel::TextLabel>();
    vel::TextLabel* label = labels.empty() ? nullptr : labels.front();
    if (label) label->setText(std::to_string(n));

    auto show = [&](const char* marker, vel::Color colour) {
        if (label) label->setColor(colour);
        switchOn(self, marker, true);
        // The scene draws every button closed (state 0); an open state lifts the shutter.
        switchOn(self, "Closed", false);
    };
    switch (levelState(n)) {
        case core::kLevelLocked:
            show("Locked", levelLocked);
            // With its circle collider off, a locked button no longer catches presses there, which
            // matters because click() itself turns away only kLevelNotUnlocked.
            if (auto* c = self.getComponent<vel::CircleCollider2D>()) c->setEnabled(false);
            break;
        case core::kLevelCleared:
            show("Cleared", levelCleared);
            break;
        case core::kLevelUnlocked:
            show("Unlocked", levelUnlocked);
            break;
        default:
            break;  // not yet open: the scene's closed look, still pressable (a silent no-op)
    }

    const int coins = vel::Prefs::getInt(core::coinKey(n));
    // Records of 3 to 5 light three coins, 1 and 2 light as many, and anything else lights none. A
    // record of 4 gives Coin1 to Coin3; a record of 2 gives Coin1 and Coin2.
    const int shown = coins >= 3 && coins <= 5 ? 3 : (coins == 1 || coins == 2 ? coins : 0);
    const char* coinNames[] = {"Coin1", "Coin2", "Coin3"};
    for (int i = 0; i < shown; ++i)
        if (vel::SpriteRenderer* r = childRenderer(self, coinNames[i])) r->setSprite(coinEnabled);
}

void LevelSelectButton::onPointerDown() {
    vel::Vec2 p = vel::Input::pointerPosition();
    clickPosition = {p.x, p.y, 0};
}

void LevelSelectButton::onPointerUp() {
    vel::Vec2 p = vel::Input::pointerPosition();
    vel::Vec3 d = vel::Vec3{p.x, p.y, 0} - clickPosition;
    // Compared as a squared length, which needs no root. A move of a single pixel gives 1, far
    // above the threshold, so it already counts as a drag.
    if (d.x * d.x + d.y * d.y + d.z * d.z >= kDragThreshold2) return;  // a drag scrolls the page
    click();
}

void LevelSelectButton::click() {
    vel::Engine& e = engine();
    vel::GameObject& self = gameObject();
    if (self.name == kBackToTitle) {
        core::playOneShot(clickSound, core::kClickVolume);
        // The title screen brings a new music object; the old one goes only if we really leave.
        if (e.loadScene(core::kTitleScene))
            if (vel::GameObject* music = e.find("BackgroundMusic")) e.destroy(music);
    }
    if (self.name == kBackToTop) {
        if (vel::GameObject* cam = e.find("Main Camera")) cam->transform().setPosition({0, 0, -10});
        core::playOneShot(clickSound, core::kClickVolume);
    }
    // The number is parsed and the state read afresh at each click, so a change stored since
    // start() counts here even though the look is not repainted.
    if (self.tag == kLevelButtonsTag && levelState(levelNumber()) != core::kLevelNotUnlocked)
        invoke("LoadLevel", kLoadDelay);
    // Level names such as "007" fit in three characters; the navigation names are longer, so those
    // buttons do not sound a second time here.
    if (self.name.size() <= 3 && levelState(levelNumber()) != core::kLevelNotUnlocked)
        core::playOneShot(clickSound, core::kClickVolume);  // plays only while "sound" reads 1
}

// Reached through invoke() by the name that describe() registers, so the two strings must stay the
// same.
void LevelSelectButton::LoadLevel() {
    // A level whose scene is missing is refused by the engine with a warning: the player stays here.
    engine().loadScene(core::levelSceneName(levelNumber()));
}

}  // namespace frontend
