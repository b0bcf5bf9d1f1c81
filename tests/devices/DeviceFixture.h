#pragma once
// The toy-box devices in the game's own device test scenes (data/scenes/Test *.json), with the
// game's templates, pictures and sounds: the parts' fixture, with those scenes linked in and the
// intro screen dismissed as its Play button does.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "level/GUIManager.h"
#include "parts/PartFixture.h"
#include "platform/audio/Audio.h"

namespace test {

class DeviceTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        namespace fs = std::filesystem;
        for (const auto& e : fs::directory_iterator(gameDataDir() / "scenes"))
            if (e.path().filename().string().rfind("Test ", 0) == 0)
                fs::create_symlink(e.path(), data / "scenes" / e.path().filename());
    }

    /// Opens a device scene and presses the intro's Play, so the shelf takes presses.
    void openLevel(const std::string& scene) {
        open(scene);
        if (vel::GameObject* intro = engine->find("Level Intro(Clone)"))
            if (auto* gui = intro->getComponent<level::GUIManager>()) gui->IntroPlay();
        frames(1);
    }

    /// The scene afresh, as a new level load would have it.
    void reopen(const std::string& scene) {
        core::resetSharedState();
        LevelManager::levelPaused = false;
        audio.clear();
        openLevel(scene);
    }

    uint64_t steps() const { return engine->time().fixedStepCount; }
    /// Runs frames until one more physics step has been taken.
    void step() {
        uint64_t n = steps();
        while (steps() == n) frames(1);
    }
    vel::Rigidbody2D& body(const std::string& name) { return *object(name).getComponent<vel::Rigidbody2D>(); }
    float angle(const std::string& name) { return object(name).transform().eulerZ(); }
    /// A world angle in degrees as -180..180, for comparing tilts either side of 0.
    static float signedAngle(float degrees) {
        float a = std::fmod(degrees + 180.0f, 360.0f);
        if (a < 0) a += 360.0f;
        return a - 180.0f;
    }
    size_t played(const std::string& clip) const { return audio.count(clip); }
};

}  // namespace test
