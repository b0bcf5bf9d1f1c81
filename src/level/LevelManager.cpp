#include "core/LevelManager.h"

#include <algorithm>
#include <charconv>

#include "core/GameManager.h"
#include "core/OneShot.h"
#include "core/StoredKeys.h"
#include "parts/Part.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/UIText.h"
#include "platform/services/Services.h"
#include "services/UAReporting.h"

namespace core {

using vel::Prefs;

void LevelManager::describe(vel::Describe<LevelManager>& d) {
    d.field("targets", &LevelManager::targets)
        .field("goalText", &LevelManager::goalText)
        .field("parts", &LevelManager::parts)
        .field("part0", &LevelManager::part0)
        .field("part1", &LevelManager::part1)
        .field("part2", &LevelManager::part2)
        .field("part3", &LevelManager::part3)
        .field("part4", &LevelManager::part4)
        .field("part5", &LevelManager::part5)
        .field("part6", &LevelManager::part6)
        .field("part7", &LevelManager::part7)
        .field("part8", &LevelManager::part8)
        .field("part9", &LevelManager::part9)
        .field("soundtrackNumber", &LevelManager::soundtrackNumber)
        .field("soundtrack01", &LevelManager::soundtrack01)
        .field("soundtrack02", &LevelManager::soundtrack02)
        .field("soundtrack03", &LevelManager::soundtrack03)
        .field("soundtrack04", &LevelManager::soundtrack04)
        .field("soundtrack05", &LevelManager::soundtrack05)
        .field("soundtrack06", &LevelManager::soundtrack06)
        .field("soundtrack07", &LevelManager::soundtrack07)
        .field("canvasClear", &LevelManager::canvasClear)
        .field("shelf", &LevelManager::shelf)
        .field("cPanel", &LevelManager::cPanel)
        .field("levelIntro", &LevelManager::levelIntro)
        .field("clearJingle", &LevelManager::clearJingle)
        .field("clearBurst", &LevelManager::clearBurst);
    d.operation("DisplayCanvasClear", &LevelManager::DisplayCanvasClear);
}

const vel::TemplateRef& LevelManager::partTemplate(int i) const {
    const vel::TemplateRef* all[] = {&part0, &part1, &part2, &part3, &part4, &part5, &part6, &part7, &part8, &part9};
    return *all[i];
}

const vel::ClipRef* LevelManager::soundtrack(int n) const {
    const vel::ClipRef* all[] = {&soundtrack01, &soundtrack02, &soundtrack03, &soundtrack04,
                                 &soundtrack05, &soundtrack06, &soundtrack07};
    return n >= 1 && n <= 7 ? all[n - 1] : nullptr;
}

namespace {
int parseInt(const std::string& s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

services::UAReporting* analytics(vel::Engine& e) {
    vel::GameObject* o = e.find("UAReporting");
    return o ? o->getComponent<services::UAReporting>() : nullptr;
}

void setText(vel::GameObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->getComponent<vel::UIText>()) t->setText(text);
    if (auto* t = o->getComponent<vel::TextLabel>()) t->setText(text);
}
}  // namespace

void LevelManager::awake() {
    vel::Engine& e = engine();
    const std::string& scene = e.activeSceneName();
    vel::GameObject* music = e.find("BackgroundMusic");
    vel::AudioSource* musicSource = music ? music->getComponent<vel::AudioSource>() : nullptr;

    // 1–7: who we are, what is stored about us, and the start of the run's clock.
    if (Prefs::getInt(kMusic) == 1 && musicSource) musicSource->setMute(false);
    Prefs::setInt(kCurrentLevel, parseInt(scene));
    solution = e.find("Solution");
    if (solution) solution->setActive(false);
    Prefs::setString(kPreviousScene, scene);
    levelName = scene;
    startTime = static_cast<float>(e.time().time);
    solvedLevel = Prefs::getInt(levelName) == kLevelCleared;
    if (levelName.size() <= 3) levelNumber = parseInt(levelName);
    replayLevelNumber = levelNumber;
    if (auto* ua = analytics(e)) ua->LevelStarted();

    // 8–10: the control panel and shelf, the coins' places, the per-level state.
    vel::GameObject* panel = e.instantiate(cPanel, {0, -1, 0});
    vel::GameObject* shelfObj = e.instantiate(shelf, {0, 0, -1});
    // The shelf's brass plate names the level (a scene that is not a level leaves it plain).
    if (levelName.size() <= 3) setText(shelfObj->findDescendant("Level Number"), std::to_string(levelNumber));
    const char* coinNames[] = {"Coin1(Clone)", "Coin2(Clone)", "Coin3(Clone)"};
    vel::Vec3* coinPositions[] = {&coin1Position, &coin2Position, &coin3Position};
    for (int i = 0; i < 3; ++i)
        if (vel::GameObject* c = e.find(coinNames[i])) *coinPositions[i] = c->transform().position();
    coinsCollected = 0;
    levelCompleted = false;
    totalTargets = targets;

    // 11–13: fit the panel into the safe area's top-right corner and the shelf to the screen's bottom.
    panelObject = vel::ObjectRef(panel);
    fitToScreen();
    if (auto* r = shelfObj->getComponent<vel::SpriteRenderer>()) {
        // The shelf keeps to the screen's own bottom edge, whatever a phone covers: its parts stand at
        // a fixed height in the world, and the only strip covered there in landscape (the home
        // indicator's) lies under the front board, below every part.
        vel::Bounds b = r->bounds();
        vel::Camera* cam = vel::Camera::main();
        float fullHeight = 2.0f * (cam ? cam->orthographicSize : 5.0f);
        shelfPosY = 0.6f - fullHeight * 0.5f + (b.center.y - b.max().y);
        shelfObj->transform().setPosition({-0.64f, shelfPosY, -5});
    }

    // 14–15: the level's parts in their slots; the part settles its own height (Part set-up).
    partPosX = kSlotPositions;
    for (int i = 0; i < parts && i <= 9; ++i) {
        const vel::TemplateRef& t = partTemplate(i);
        if (t.empty()) continue;
        float ownZ = e.loader().templatePosition(t.name).z;
        e.instantiate(t, {partPosX[i], shelfPosY + partShelfPadding, ownZ});
    }

    // 16: the music, once; level 2 keeps what is already playing.
    if (musicSource && levelName != "2") {
        if (const vel::ClipRef* clip = soundtrack(soundtrackNumber)) musicSource->setClip(*clip);
        musicSource->play();
    }

    // 17–19: the intro screen over the level, with the goal.
    canvasDisplayed = true;
    e.time().timeScale = 1;
    vel::GameObject* intro = e.instantiate(levelIntro, {0, 0, -2});
    setText(intro->findDescendant("Goal Text"), goalText);
    setText(intro->findDescendant("Goal Number"), std::to_string(levelNumber));

    // 20: the robot host introduces the level unless the store says otherwise.
    if (vel::GameObject* robot = e.find("Robot Level Intro")) {
        if (Prefs::getInt(introRobotKey(levelName)) == 1)
            e.destroy(robot);
        else
            introRobot = true;
    }
}

void LevelManager::fitToScreen() {
    laidOutAt = vel::Screen::layoutEpoch();
    vel::Camera* cam = vel::Camera::main();
    vel::GameObject* panel = panelObject.get();
    // The screen measured is the part of it that a notch or rounded corners leave free. With one
    // side covered its centre stands off the camera's, by `shift`; with none covered this is the
    // plain formula.
    const float fullHeight = 2.0f * (cam ? cam->orthographicSize : 5.0f);
    const float ppu = static_cast<float>(vel::Screen::height()) / fullHeight;
    const vel::SafeInsets in = vel::Screen::safeInsets();
    screenHeight = fullHeight - static_cast<float>(in.top + in.bottom) / ppu;
    screenWidth = fullHeight * static_cast<float>(vel::Screen::width()) / static_cast<float>(vel::Screen::height()) -
                  static_cast<float>(in.left + in.right) / ppu;
    const vel::Vec2 shift{static_cast<float>(in.left - in.right) / (2.0f * ppu),
                          static_cast<float>(in.bottom - in.top) / (2.0f * ppu)};
    if (auto* r = panel ? panel->getComponent<vel::SpriteRenderer>() : nullptr) {
        vel::Bounds b = r->bounds();
        cPanelPosX = shift.x + screenWidth * 0.5f - 1.82f + (b.center.x - b.min().x);
        cPanelPosY = shift.y + screenHeight * 0.5f - 1.2f + (b.center.y - b.min().y);
        panel->transform().setPosition({cPanelPosX, cPanelPosY, -4.1f});
    }
}

void LevelManager::update() {
    // A window resized (or a phone turned) since set-up: the panel follows the new shape. The shelf
    // stands on the bottom edge at a height fixed in world units, which no shape changes.
    if (vel::Screen::layoutEpoch() != laidOutAt) fitToScreen();
}

void LevelManager::fixedUpdate() {
    if (targetsCompleted >= totalTargets && !levelCompleted) {
        totalTime = static_cast<float>(engine().time().time) - startTime;
        if (auto* ua = analytics(engine())) ua->LevelCompleted(coinsCollected, totalTime);
        levelCompleted = true;
        invoke("DisplayCanvasClear", kClearDelay);
        celebrate();
    }
    if (levelReplay) {
        levelReplay = false;
        levelNumber = replayLevelNumber;
    }
}

void LevelManager::celebrate() {
    core::playOneShot(clearJingle, core::kClickVolume);
    vel::Engine& e = engine();
    // A data folder without the burst (a stand-in for tests, a mod) wins without confetti.
    if (clearBurst.empty() || !e.loader().templateExists(clearBurst.name)) return;
    std::vector<vel::GameObject*> goals = e.findAllWithTag("Goal");
    if (goals.empty()) return;
    // The goal each target that got there is nearest to (the one it touched); scene order throughout.
    std::vector<vel::GameObject*> reached;
    for (vel::GameObject* o : e.findAllWithTag("Part")) {
        auto* part = o->getComponent<parts::Part>();
        if (!part || !part->targetReached) continue;
        vel::Vec3 at = o->transform().position();
        vel::GameObject* nearest = nullptr;
        float best = 0;
        for (vel::GameObject* g : goals) {
            vel::Vec3 d = g->transform().position() - at;
            float d2 = d.x * d.x + d.y * d.y;
            if (!nearest || d2 < best) {
                nearest = g;
                best = d2;
            }
        }
        if (std::find(reached.begin(), reached.end(), nearest) == reached.end()) reached.push_back(nearest);
    }
    if (reached.empty()) reached.push_back(goals.front());  // a target that is not a part (a balloon)
    float z = e.loader().templatePosition(clearBurst.name).z;
    for (vel::GameObject* g : reached) {
        vel::Vec3 p = g->transform().position();
        e.instantiate(clearBurst, {p.x, p.y, z});
    }
}

void LevelManager::DisplayCanvasClear() {
    if (!solvedLevel) {
        int solved = Prefs::getInt(kTotalSolvedLevels) + 1;
        Prefs::setInt(kTotalSolvedLevels, solved);
        vel::Services::leaderboard().submitScore(kLeaderboardId, solved);
        solvedLevel = true;
    }
    GameManager::solvedCounter += 1;
    Prefs::setString(kCurrentScene, engine().activeSceneName());
    canvasDisplayed = true;
    Prefs::setInt(levelName, kLevelCleared);
    if (Prefs::getInt(coinKey(levelName)) < coinsCollected) Prefs::setInt(coinKey(levelName), coinsCollected);
    if (levelNumber <= kLastLevel - 1) {
        levelNumber += 1;
        int next = Prefs::getInt(levelKey(levelNumber));
        if (next == kLevelNotUnlocked || next == kLevelLocked) Prefs::setInt(levelKey(levelNumber), kLevelUnlocked);
    }
    engine().instantiate(canvasClear, {0, 0, 0});
}

}  // namespace core
