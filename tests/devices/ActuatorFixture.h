#pragma once
// The actuators, targets and airship as the game ships them: an engine over tests/data/devices, a data folder
// that links the game's templates, pictures, sounds and animations and the device test scenes of
// tests/data/scenes. In-memory store with sound on, a recording audio device, a 1280 x 720 screen. A scene
// with a level manager is opened past its intro screen; runs start and stop as the control panel does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "level/GUIManager.h"
#include "parts/Part.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/audio/Audio.h"
#include "platform/input/Screen.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/TestEngine.h"

namespace test {

using core::LevelManager;

inline std::filesystem::path deviceDataDir() {
    return testDataDir() / "devices";
}

class ActuatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        vel::Prefs::use(&store);
        vel::Audio::use(&audio);
        store.setInt(core::kSound, 1);
        core::resetSharedState();
        vel::Log::clear();
        vel::Screen::setSize(1280, 720);
        engine = makeEngine(deviceDataDir());
    }

    void TearDown() override {
        engine.reset();
        vel::Audio::use(nullptr);
        vel::Prefs::use(nullptr);
        core::resetSharedState();
        vel::Log::clear();
    }

    /// Loads a scene and runs one frame, so every part has done its set-up; a level's intro is played away.
    void open(const std::string& scene) {
        engine->loadSceneNow(scene);
        frames(1);
        if (vel::GameObject* intro = engine->find("Level Intro(Clone)")) {
            intro->getComponent<level::GUIManager>()->IntroPlay();
            frames(1);
        }
        LevelManager::levelPaused = false;
    }
    void frames(int n) { engine->runFrames(n); }
    void seconds(double s) { engine->runFrames(static_cast<int>(s * 60.0 + 0.5)); }
    double now() const { return engine->time().time; }
    uint64_t steps() const { return engine->time().fixedStepCount; }
    /// Runs frames until one more physics step has been taken.
    void step() {
        uint64_t n = steps();
        while (steps() == n) frames(1);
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

    /// The first active object of that name, or a child path from it ("Cannon/Cannon Ball").
    vel::GameObject& object(const std::string& path) {
        size_t slash = path.find('/');
        vel::GameObject* o = engine->find(path.substr(0, slash));
        if (o && slash != std::string::npos) o = o->find(path.substr(slash + 1));
        if (!o) throw std::runtime_error("no active object " + path);
        return *o;
    }
    template <class T>
    T& get(const std::string& path) {
        T* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error(path + " lacks the component asked for");
        return *c;
    }
    vel::Vec3 pos(const std::string& path) { return object(path).transform().position(); }
    vel::Vec3 local(const std::string& path) { return object(path).transform().localPosition(); }
    float angle(const std::string& path) { return object(path).transform().eulerZ(); }
    vel::Rigidbody2D& body(const std::string& path) { return get<vel::Rigidbody2D>(path); }

    int loggedCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : vel::Log::lines()) n += l.text == text;
        return n;
    }
    bool logged(const std::string& text) const { return loggedCount(text) > 0; }
    int played(const std::string& clip) const {
        int n = 0;
        for (const auto& s : audio.played()) n += s.source == 0 && s.clip == clip;
        return n;
    }

    vel::PrefsStore store;
    vel::NullAudioDevice audio;
    std::unique_ptr<vel::Engine> engine;
};

}  // namespace test
