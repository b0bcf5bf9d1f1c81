#pragma once
// The front-end screens as the game ships them, in an engine of their own: a data folder that
// links the game's pictures, sounds, templates and front-end scenes and adds a stand-in level "1"
// (no other level exists, so a press on level 2 meets a missing scene). In-memory store, a
// recording audio device, local services, a 1280 x 720 screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/LevelManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/TempDir.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"
#include "support/FreshProcess.h"
#include "support/TestEngine.h"

namespace test {

class FrontendTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path game = gameDataDir();
        for (const char* link :
             {"sprites", "sounds", "music", "templates", "animations", "settings.json", "build-order.json"})
            if (fs::exists(game / link)) fs::create_symlink(game / link, data / link);
        fs::create_directory(data / "scenes");
        for (const char* scene : {"UI01 Logo", "UI02 Game Title", "UI03 Levels", "UI05 StayTuned"})
            fs::create_symlink(game / "scenes" / (std::string(scene) + ".json"),
                               data / "scenes" / (std::string(scene) + ".json"));
        vel::writeFile(data / "scenes" / "1.json", R"({"format": 1, "objects": [{"name": "Level One"}]})");
        fresh();
    }

    void TearDown() override { close(); }

    /// A new engine, store, audio device, services and shared state: a fresh app start, for table cases.
    void fresh() {
        close();
        beginProcess(store, audio);
        engine = makeEngine(data.path());
        input = &engine->system<vel::PointerInput>();
        prepare();
    }
    /// What a test group stores before every start (the switches a first run would set).
    virtual void prepare() {}

    void close() {
        engine.reset();
        input = nullptr;
        endProcess();
    }

    void load(const std::string& scene) { engine->loadSceneNow(scene); }
    void frames(int n) { engine->runFrames(n); }
    void seconds(double s) { engine->runFrames(static_cast<int>(s * 60.0 + 0.5)); }
    const std::string& scene() const { return engine->activeSceneName(); }

    vel::GameObject& object(const std::string& name) {
        vel::GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error("no active object " + name);
        return *o;
    }
    /// Roots of that name still alive (not marked for destruction).
    int rootsNamed(const std::string& name) const {
        int n = 0;
        for (vel::GameObject* r : engine->roots()) n += r->name == name && !r->destroying();
        return n;
    }
    vel::AudioSource* music() {
        vel::GameObject* o = engine->find("BackgroundMusic");
        return o ? o->getComponent<vel::AudioSource>() : nullptr;
    }

    // ---- the pointer, in window pixels (origin top-left) ----
    vel::Vec2 windowPx(vel::Vec3 world) const {
        vel::Vec3 s = vel::Camera::main()->worldToScreen(world);
        return {s.x, static_cast<float>(vel::Screen::height()) - s.y};
    }
    void pressAt(vel::Vec2 px) {
        finger = px;
        input->pointerDown(0, px);
        frames(1);
    }
    void press(const std::string& name) { pressAt(windowPx(object(name).transform().position())); }
    void moveBy(vel::Vec2 d, int id = 0) {
        finger = finger + d;
        input->pointerMove(id, finger);
        frames(1);
    }
    void release() {
        input->pointerUp(0, finger);
        frames(1);
    }
    void tap(const std::string& name) {
        press(name);
        release();
    }

    size_t clicks() const { return audio->count("click"); }
    bool logged(const std::string& text) const {
        for (const auto& l : vel::Log::lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }

    vel::TempDir data;
    std::unique_ptr<vel::PrefsStore> store;
    std::unique_ptr<vel::NullAudioDevice> audio;
    std::unique_ptr<vel::Engine> engine;
    vel::PointerInput* input = nullptr;
    vel::Vec2 finger;
};

}  // namespace test
