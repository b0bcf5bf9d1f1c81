#pragma once
// The level manager: the shared level state every behaviour polls, and the behaviour on a level
// scene's "Level Manager" object that sets the level up, watches for its completion and clears it.
#include <array>
#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace core {

class LevelManager final : public vel::Behaviour {
public:
    // ---- Shared level state: one copy per process, read and written directly ----
    static inline bool levelStarted = false;
    static inline bool levelRestarted = false;
    static inline bool levelReplay = false;
    static inline int levelNumber = 0;
    static inline float screenHeight = 0;
    static inline float screenWidth = 0;
    static inline vel::ObjectRef lastTouched;
    static inline int totalTargets = 0;
    static inline int targetsCompleted = 0;
    static inline bool levelCompleted = false;
    static inline bool levelPaused = true;
    static inline int coinsCollected = 0;
    static inline vel::Vec3 coin1Position;
    static inline vel::Vec3 coin2Position;
    static inline vel::Vec3 coin3Position;
    static inline vel::ObjectRef solution;
    static inline bool canvasDisplayed = false;
    static inline bool introRobot = false;

    // ---- Editor data ----
    int targets = 0;
    std::string goalText;
    int parts = 0;
    vel::TemplateRef part0, part1, part2, part3, part4, part5, part6, part7, part8, part9;
    int soundtrackNumber = 0;
    vel::ClipRef soundtrack01, soundtrack02, soundtrack03, soundtrack04, soundtrack05, soundtrack06, soundtrack07;
    vel::TemplateRef canvasClear;
    vel::TemplateRef shelf;
    vel::TemplateRef cPanel;
    vel::TemplateRef levelIntro;
    /// The win's moment, when the last target reaches the goal: the jingle, and a burst of confetti
    /// at each goal a target reached. Every level has them; a scene may name others or none ("").
    vel::ClipRef clearJingle{"clear-jingle"};
    vel::TemplateRef clearBurst{"Clear Burst"};

    static void describe(vel::Describe<LevelManager>& d);

    /// Set-up runs when the object is created, before any behaviour of the level has its first frame.
    void awake() override;
    /// Fits the panel and the shelf again when the screen's shape or safe area changed.
    void update() override;
    void fixedUpdate() override;
    void DisplayCanvasClear();

    // Read by tests and the level checker.
    const std::string& name() const { return levelName; }
    float runTime() const { return totalTime; }
    bool solved() const { return solvedLevel; }
    /// The template of shelf slot `i` (0 to 9): `part0` ... `part9`.
    const vel::TemplateRef& partTemplate(int i) const;

    static constexpr std::array<float, 10> kSlotPositions = {-5.81f, -4.51f, -3.21f, -1.91f, -0.63f,
                                                             0.66f,  1.96f,  3.25f,  4.55f,  5.85f};
    static constexpr float kClearDelay = 1.75f;

private:
    const vel::ClipRef* soundtrack(int n) const;
    void celebrate();
    /// Steps 11–12 of set-up: the shared screen size and the panel in the top-right corner, both
    /// measured on the safe area; again whenever the screen's shape or safe area changes.
    void fitToScreen();

    std::string levelName;
    float startTime = 0;
    float totalTime = 0;
    bool solvedLevel = false;
    std::array<float, 10> partPosX{};
    float partShelfPadding = 0.6f;
    float cPanelPosX = 0, cPanelPosY = 0;
    float shelfPosY = 0;
    int replayLevelNumber = 0;  // the number set-up took from the scene's name
    vel::ObjectRef panelObject;
    uint64_t laidOutAt = 0;  // Screen::layoutEpoch() at the last fit
};

/// Puts every shared field back to its value at process start (tests, and the runner between cases).
void resetSharedState();
/// Makes the shared fields reachable by name for the runner and dumps.
void registerSharedStateFields();

}  // namespace core
