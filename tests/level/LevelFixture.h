#pragma once
// Levels as the game ships them, in an engine of their own: a data folder that links the game's
// templates, pictures, sounds and the rating prompt, and the level fixtures of tests/data/scenes
// under level numbers ("Clear Level" as "7", "8", "51" and "52"). Stand-ins for the level select and the
// stay-tuned screen. In-memory store with sound and music on, a recording audio device, local
// services, a 1280 x 720 screen. Presses go through the engine's own pointer input.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/AppFrame.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/StoredKeys.h"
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
#include "platform/render/Overlay.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UIElement.h"
#include "platform/services/Services.h"
#include "support/ScreenFixture.h"

namespace test {

using core::GameManager;
using core::LevelManager;

class LevelTest : public ScreenTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path game = gameDataDir();
        for (const char* link : {"sprites", "sounds", "music", "animations", "settings.json"})
            if (fs::exists(game / link)) fs::create_symlink(game / link, data / link);
        fs::create_directory(data / "templates");
        for (const auto& t : fs::directory_iterator(game / "templates"))
            fs::create_symlink(t.path(), data / "templates" / t.path().filename());

        fs::create_directory(data / "scenes");
        for (const char* level : {"7", "8", "51", "52"}) linkScene("Clear Level", level);
        linkScene("Clear Coin Pair", "Coin Pair");
        fs::create_symlink(game / "scenes" / "UI06 Rate.json", data / "scenes" / "UI06 Rate.json");
        vel::writeFile(data / "scenes" / "UI03 Levels.json", R"({"format": 1, "objects": [{"name": "Levels Stand-in"}]})");
        vel::writeFile(data / "scenes" / "UI05 StayTuned.json", R"({"format": 1, "objects": [{"name": "Stay Stand-in"}]})");
        vel::writeFile(data / "build-order.json",
                       R"({"format": 1, "scenes": ["UI03 Levels", "7", "8", "51", "52", "UI05 StayTuned", "UI06 Rate", "Coin Pair"]})");
        fresh();
    }

    /// Every start has sound and music on.
    void prepare() override {
        store->setInt(core::kSound, 1);
        store->setInt(core::kMusic, 1);
    }

    /// Loads a level and runs one frame: set-up done, the intro screen up.
    void open(const std::string& scene) {
        engine->loadSceneNow(scene);
        frames(1);
    }
    double now() const { return engine->time().time; }
    float timeScale() const { return engine->time().timeScale; }

    /// Objects of that name still alive (not marked for destruction), active or not, at any depth.
    int alive(const std::string& name) const {
        int n = 0;
        for (vel::GameObject* r : engine->roots()) n += count(*r, name);
        return n;
    }
    LevelManager& manager() { return *object("Level Manager").getComponent<LevelManager>(); }

    /// Press and release an interface button at the centre of its element (the front-most one of
    /// that name on a screen still up).
    void click(const std::string& name) {
        std::vector<vel::RenderWorld::UIEntry> entries;
        engine->system<vel::RenderWorld>().collectInterface(vel::Screen::width(), vel::Screen::height(), entries);
        const vel::RenderWorld::UIEntry* hit = nullptr;
        for (const auto& e : entries)
            if (e.element->gameObject().name == name && !e.element->gameObject().root()->destroying()) hit = &e;
        if (!hit) throw std::runtime_error("no interface element " + name);
        vel::Vec2 c = hit->rect.center();
        pressAt({c.x, static_cast<float>(vel::Screen::height()) - c.y});
        release();
    }

    // ---- what was heard, logged and reported ----
    size_t played(const std::string& clip) const { return audio->count(clip); }
    bool logged(const std::string& text) const {
        for (const auto& l : vel::Log::lines())
            if (l.text == text) return true;
        return false;
    }
    const std::vector<vel::AnalyticsEvent>& events() {
        return static_cast<vel::LocalAnalytics&>(vel::Services::analytics()).events();
    }
    /// The last event of that name, or nullptr.
    const vel::AnalyticsEvent* lastEvent(const std::string& name) {
        const vel::AnalyticsEvent* last = nullptr;
        for (const auto& e : events())
            if (e.name == name) last = &e;
        return last;
    }

private:
    static int count(const vel::GameObject& o, const std::string& name) {
        int n = o.name == name && !o.destroying();
        for (auto& c : o.children()) n += count(*c, name);
        return n;
    }
    void linkScene(const std::string& file, const std::string& as) {
        std::filesystem::create_symlink(testDataDir() / "scenes" / (file + ".json"), data / "scenes" / (as + ".json"));
    }
};

/// Levels with the outside services running as in the game: every frame starts with their update
/// and their reports (the rewarded video, the dialog), and their overlays take the presses.
class ServicedLevelTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        serve();
    }
    /// A fresh app start with the services running.
    void restart() {
        fresh();
        serve();
    }
    /// Opens a level, plays its intro and waits until the videos are loaded.
    void openAndPlay(const std::string& level) {
        open(level);
        click("Play");
        seconds(vel::LocalAds::kReadyDelay + 0.1);
    }

    vel::LocalAds& ads() { return static_cast<vel::LocalAds&>(vel::Services::ads()); }
    vel::LocalDialog& dialog() { return static_cast<vel::LocalDialog&>(vel::Services::dialog()); }
    vel::AudioSource& music() { return *object("BackgroundMusic").getComponent<vel::AudioSource>(); }
    bool videoPlaying() { return ads().video() && ads().video()->phase == vel::LocalAds::Phase::Playing; }

    /// Presses and releases the overlay's button with that label (a dialog's answer, the video's
    /// Skip or Close) where a finger would, then runs the frame its report arrives in.
    void pressOverlay(const std::string& label) {
        auto view = vel::currentOverlay(vel::Screen::width(), vel::Screen::height());
        if (!view) throw std::runtime_error("no overlay up for " + label);
        for (const auto& b : view->buttons)
            if (b.label == label) {
                vel::Vec2 c = b.rect.center();
                pressAt({c.x, static_cast<float>(vel::Screen::height()) - c.y});
                release();
                frames(1);
                return;
            }
        throw std::runtime_error("the overlay has no button " + label);
    }
    /// Plays the video on screen to its end and closes it.
    void watchToTheEnd() {
        seconds(vel::LocalAds::kVideoLength + 0.1);
        pressOverlay("Close");
    }

private:
    void serve() { engine->system<app::AppFrame>(); }
};

}  // namespace test
