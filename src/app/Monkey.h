#pragma once
// The monkey: a seeded random player for the headless runner (`vellinor --headless --monkey SEED
// --seconds S`). It presses, taps, drags, double-taps and holds through the game's own pointer
// input, mostly on what a player can touch (interface buttons, dialog buttons, the colliders of
// parts, panels, tiles), sometimes anywhere, on every scene the game leads it to; now and then it
// plays a level's solution, so it reaches the clear and what follows. The same seed
// on the same data plays the same game, frame for frame. Seeds pick the screen shape (seed % 3:
// 4:3, 16:9, 19.5:9) unless --screen gives one, and every other group of three seeds starts with
// every level unlocked.
#include <cstdint>
#include <string>
#include <vector>

namespace vel {
class Engine;
}

namespace app {

struct MonkeyReport {
    bool fault = false;
    std::string message;  // what went wrong, or a summary of the run
    int frames = 0;
    int actions = 0;
    int presses = 0;        // fingers put down
    int objectPresses = 0;  // of them, presses a world object took
    int partPresses = 0;    // of them, presses on a part
    std::vector<std::string> scenes;  // every scene it saw, in the order first seen
};

class Monkey {
public:
    /// Game seconds without anything on the screen to touch, after which the game is stuck.
    static constexpr double kStuckSeconds = 60;
    /// Real seconds one action (and the frames it plays) may take before the run counts as hung.
    static constexpr unsigned kHangSeconds = 60;

    Monkey(vel::Engine& engine, uint32_t seed);

    /// Plays for `seconds` of game time (at 1/60 s a frame) or until a fault: an exception
    /// escaping a frame, an object or body that left the finite world, or nothing to touch for
    /// kStuckSeconds. A sanitizer report or a hang ends the process itself.
    MonkeyReport run(double seconds);

private:
    struct Spot;
    std::vector<Spot> spots() const;
    uint32_t next(uint32_t n);  // uniform in [0, n)
    void act(MonkeyReport& report);
    void frames(int n, MonkeyReport& report);
    std::string checkWorld() const;

    vel::Engine& engine_;
    uint64_t state_;
    uint32_t seed_;
    bool pressed_ = false;
    double untouchable_ = 0;  // game seconds in a row with nothing to touch
};

}  // namespace app
