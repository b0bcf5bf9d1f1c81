#pragma once
// The clear screen's coins: shows one, two or three coin images one after another with a sound,
// and once the third is shown freezes the game.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace level {

class GUILevelClearCoins final : public vel::Behaviour {
public:
    vel::ClipRef sound;  // each coin appearing

    static void describe(vel::Describe<GUILevelClearCoins>& d);

    void start() override;

    /// Called by the screen's buttons: a button pressed just before the freeze must not be
    /// frozen out of its own delayed action.
    void cancelFreeze() { cancelInvoke("enablePause"); }
    /// The coins this screen shows: those of the clear, taken as the screen opened.
    int shownCoins() const { return coins; }

    static constexpr float kFirstDelay = 0.3f;
    static constexpr float kNextDelay = 0.75f;

private:
    void DisplayCoin1();
    void DisplayCoin2();
    void DisplayCoin3();
    void enablePause();
    void show(const char* child);

    int coins = 0;
};

}  // namespace level
