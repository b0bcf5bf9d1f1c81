#pragma once
// Parts as the game ships them, in an engine of their own: a data folder that links the game's
// templates, pictures and sounds and the parts' test scenes (tests/data/scenes/Parts *.json).
// In-memory store with sound on, a recording audio device, a 1280 x 720 screen, the level open
// (no intro screen, not paused). The pointer goes through the engine's own pointer input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "parts/Part.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/TempDir.h"
#include "platform/audio/Audio.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

namespace test {

using core::LevelManager;
using parts::Part;

class PartTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path game = gameDataDir();
        for (const char* link : {"sprites", "sounds", "music", "templates", "animations"})
            if (fs::exists(game / link)) fs::create_symlink(game / link, data / link);
        fs::create_directory(data / "scenes");
        for (const char* scene : {"Parts Shelf", "Parts Run", "Parts Ground"}) {
            std::string file = std::string(scene) + ".json";
            fs::create_symlink(testDataDir() / "scenes" / file, data / "scenes" / file);
        }
        vel::writeFile(data / "build-order.json", R"({"format": 1, "scenes": ["Parts Shelf", "Parts Run", "Parts Ground"]})");

        vel::Prefs::use(&store);
        vel::Audio::use(&audio);
        store.setInt(core::kSound, 1);
        core::resetSharedState();
        LevelManager::levelPaused = false;  // the intro screen's Play has been pressed
        vel::Log::clear();
        vel::Screen::setSize(1280, 720);
        engine = makeEngine(data.path());
        input = &engine->system<vel::PointerInput>();
    }

    void TearDown() override {
        engine.reset();
        vel::Audio::use(nullptr);
        vel::Prefs::use(nullptr);
        core::resetSharedState();
        vel::Log::clear();
    }

    void load(const std::string& scene) { engine->loadSceneNow(scene); }
    /// Loads a scene and runs one frame, so every part has done its set-up.
    void open(const std::string& scene) {
        load(scene);
        frames(1);
    }
    void frames(int n) { engine->runFrames(n); }
    void seconds(double s) { engine->runFrames(static_cast<int>(s * 60.0 + 0.5)); }
    double now() const { return engine->time().time; }

    /// The first active object of that name, or a child path from it ("Crate(Clone)/Frame").
    vel::GameObject& object(const std::string& name) {
        vel::GameObject* o = findPath(name);
        if (!o) throw std::runtime_error("no active object " + name);
        return *o;
    }
    Part& part(const std::string& name) {
        Part* p = object(name).getComponent<Part>();
        if (!p) throw std::runtime_error(name + " has no Part");
        return *p;
    }
    /// A part made from a template as level set-up makes it ("Name(Clone)"), not yet set up: fields
    /// may be changed before the next frame runs its set-up.
    Part& spawn(const std::string& templ, vel::Vec3 at) {
        vel::GameObject* o = engine->instantiate(templ, at);
        return *o->getComponent<Part>();
    }
    vel::Vec3 pos(const std::string& name) { return object(name).transform().position(); }
    vel::Vec3 scale(const std::string& name) { return object(name).transform().localScale(); }
    bool active(const std::string& path) {
        vel::GameObject* o = findPath(path);
        return o && o->activeInHierarchy();
    }
    /// "Part/Child/..." from the first active object of the first name.
    vel::GameObject* findPath(const std::string& path) {
        size_t slash = path.find('/');
        vel::GameObject* root = engine->find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        return root->find(path.substr(slash + 1));
    }

    // ---- the run, as the control panel drives it ----
    void startRun() {
        LevelManager::levelStarted = true;
        LevelManager::levelRestarted = false;
    }
    void stopRun() {
        LevelManager::levelStarted = false;
        LevelManager::levelRestarted = true;
        LevelManager::targetsCompleted = 0;
    }

    // ---- the pointer, in window pixels (origin top-left) ----
    vel::Vec2 windowPx(vel::Vec3 world) const {
        vel::Vec3 s = vel::Camera::main()->worldToScreen(world);
        return {s.x, static_cast<float>(vel::Screen::height()) - s.y};
    }
    /// The world point a window pixel reads as, at the depth the parts use.
    vel::Vec3 worldAt(vel::Vec2 px) const {
        vel::Vec2 read{px.x, static_cast<float>(vel::Screen::height()) - px.y};
        return vel::Camera::main()->screenToWorld({read.x, read.y, Part::kPointerDepth});
    }
    void pressPx(vel::Vec2 px) {
        finger = px;
        input->pointerDown(0, px);
        frames(1);
        pressed = input->pressedObject();
    }
    void pressAt(vel::Vec2 world) { pressPx(windowPx({world.x, world.y, 0})); }
    void press(const std::string& name) { pressAt(pos(name).xy()); }
    /// Moves the finger to a world point in `steps` frames.
    void moveTo(vel::Vec2 world, int steps = 10) {
        vel::Vec2 from = finger, to = windowPx({world.x, world.y, 0});
        for (int i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            finger = from + (to - from) * t;
            input->pointerMove(0, finger);
            frames(1);
        }
    }
    void movePx(vel::Vec2 px) {
        finger = px;
        input->pointerMove(0, px);
        frames(1);
    }
    /// Lifts the finger; a part let go right after a move is judged at the next physics step, so
    /// this waits (a frame or two) until it has been.
    void release() {
        input->pointerUp(0, finger);
        frames(1);
        Part* p = pressed ? pressed->getComponent<Part>() : nullptr;
        for (int i = 0; i < 4 && p && p->dropPending(); ++i) frames(1);
    }
    /// Press on an object, drag it to a world point, let go; then a few frames for the physics.
    void drag(const std::string& name, vel::Vec2 to) {
        press(name);
        moveTo(to);
        release();
        frames(3);
    }
    void tap(const std::string& name) {
        press(name);
        release();
    }

    bool logged(const std::string& text) const {
        for (const auto& l : vel::Log::lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    int loggedCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : vel::Log::lines()) n += l.text == text;
        return n;
    }

    vel::TempDir data;
    vel::PrefsStore store;
    vel::NullAudioDevice audio;
    std::unique_ptr<vel::Engine> engine;
    vel::PointerInput* input = nullptr;
    vel::Vec2 finger;
    vel::ObjectRef pressed;  // what the last press landed on
};

}  // namespace test
