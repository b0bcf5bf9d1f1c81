#pragma once
// The robot host and the tutorials on the scenes as the game ships them: a data folder that links
// every folder of the game's data, an in-memory store with sound and music on, a recording audio
// device, local services, a 1280 x 720 screen. Presses go through the engine's own pointer input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "guidance/Hands.h"
#include "parts/Part.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/TextLabel.h"
#include "platform/render/UIElement.h"
#include "support/ScreenFixture.h"

namespace test {

using core::LevelManager;

class GuidanceTest : public ScreenTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(gameDataDir()))
            fs::create_symlink(entry.path(), data / entry.path().filename());
        fresh();
    }
    void prepare() override {
        store->setInt(core::kSound, 1);
        store->setInt(core::kMusic, 1);
    }

    /// Loads a scene and runs one frame.
    void open(const std::string& scene) {
        engine->loadSceneNow(scene);
        frames(1);
    }
    /// Presses and releases the intro screen's Play, at the centre of its picture.
    void play() {
        std::vector<vel::RenderWorld::UIEntry> entries;
        engine->system<vel::RenderWorld>().collectInterface(vel::Screen::width(), vel::Screen::height(), entries);
        for (const auto& e : entries)
            if (e.element->gameObject().name == "Play" && !e.element->gameObject().root()->destroying()) {
                vel::Vec2 c = e.rect.center();
                pressAt({c.x, static_cast<float>(vel::Screen::height()) - c.y});
                release();
                return;
            }
        FAIL() << "no Play button";
    }
    /// Moves the held finger to a world point over a few frames.
    void dragTo(vel::Vec3 world) {
        vel::Vec2 to = windowPx(world);
        vel::Vec2 from = finger;
        for (int i = 1; i <= 10; ++i) {
            finger = from + (to - from) * (i / 10.0f);
            input->pointerMove(0, finger);
            frames(1);
        }
    }

    /// Objects of that name still alive (not marked for destruction), at any depth.
    int alive(const std::string& name) const {
        int n = 0;
        for (vel::GameObject* r : engine->roots()) n += count(*r, name);
        return n;
    }
    vel::Vec3 pos(const std::string& name) { return object(name).transform().position(); }
    vel::Animator& animatorOf(const std::string& path) {
        vel::GameObject* o = nullptr;
        auto slash = path.find('/');
        if (vel::GameObject* first = find(path.substr(0, slash))) o = first->find(path.substr(slash + 1));
        if (!o) throw std::runtime_error("no object " + path);
        return *o->getComponent<vel::Animator>();
    }
    std::string balloonText(const std::string& robot) {
        return object(robot).find("Speech Balloon/Text")->getComponent<vel::TextLabel>()->text;
    }
    bool balloonShown(const std::string& robot) { return object(robot).find("Speech Balloon")->activeInHierarchy(); }
    size_t played(const std::string& clip) const { return audio->count(clip); }
    /// The robot's talking sounds in the order they were played.
    std::vector<std::string> talks() const {
        std::vector<std::string> out;
        for (const auto& p : audio->played())
            if (p.clip == "robot-talk-1" || p.clip == "robot-talk-2") out.push_back(p.clip);
        return out;
    }

private:
    static int count(const vel::GameObject& o, const std::string& name) {
        int n = o.name == name && !o.destroying();
        for (auto& c : o.children()) n += count(*c, name);
        return n;
    }
};

}  // namespace test
