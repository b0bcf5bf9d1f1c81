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
#include "support/ScreenFixture.h"

namespace test {

class FrontendTest : public ScreenTest {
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

    void load(const std::string& scene) { engine->loadSceneNow(scene); }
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

    size_t clicks() const { return audio->count("click"); }
    bool logged(const std::string& text) const {
        for (const auto& l : vel::Log::lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }

};

}  // namespace test
