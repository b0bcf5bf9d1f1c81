#pragma once
// A test that plays whole screens: its own data folder, a fresh app process around an engine, and
// presses through the engine's pointer input in window pixels (origin top-left).
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/TempDir.h"
#include "platform/audio/Audio.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "support/FreshProcess.h"
#include "support/TestEngine.h"

namespace test {

class ScreenTest : public ::testing::Test {
protected:
    void TearDown() override { close(); }

    /// A new engine, store, audio device, services and shared state: a fresh app start, for table cases.
    void fresh() {
        close();
        beginProcess(store, audio);
        prepare();
        engine = makeEngine(data.path());
        input = &engine->system<vel::PointerInput>();
    }
    /// What a test group stores before every start (the switches a first run would set).
    virtual void prepare() {}

    void close() {
        engine.reset();
        input = nullptr;
        endProcess();
    }

    void frames(int n) { engine->runFrames(n); }
    void seconds(double s) { engine->runFrames(static_cast<int>(s * 60.0 + 0.5)); }
    const std::string& scene() const { return engine->activeSceneName(); }
    vel::GameObject* find(const std::string& name) const { return engine->find(name); }
    vel::GameObject& object(const std::string& name) {
        vel::GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error("no active object " + name);
        return *o;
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
    /// Press and release on a world object (a control panel button, a title button).
    void tap(const std::string& name) {
        press(name);
        release();
    }

    vel::TempDir data;
    std::unique_ptr<vel::PrefsStore> store;
    std::unique_ptr<vel::NullAudioDevice> audio;
    std::unique_ptr<vel::Engine> engine;
    vel::PointerInput* input = nullptr;
    vel::Vec2 finger;
};

}  // namespace test
