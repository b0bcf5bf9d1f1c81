#include "frontend/TitlePlayButton.h"

#include "core/OneShot.h"
#include "core/Scenes.h"
#include "core/TitleManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace frontend {

namespace {
// A straight step towards `to`, at most `maxStep` long, never past it.
vel::Vec3 moveTowards(vel::Vec3 from, vel::Vec3 to, float maxStep) {
    vel::Vec3 d = to - from;
    float len = d.length();
    if (len <= maxStep || len == 0.0f) return to;
    return from + d * (maxStep / len);
}
}  // namespace

void TitlePlayButton::update() {
    if (!core::TitleManager::launchPlayButton) return;
    vel::Transform& t = transform();
    if (target)
        t.setPosition(
            moveTowards(t.position(), target->transform().position(), speed * engine().time().deltaTime));
    t.rotateZ(-kTurnPerFrame);
}

void TitlePlayButton::onPointerDown() {
    core::playOneShot(clickSound, core::kClickVolume);
    invoke("LoadLevels", kActionDelay);
}

void TitlePlayButton::LoadLevels() {
    vel::Engine& e = engine();
    if (e.activeSceneName() == core::kStayTunedScene) {
        // The title screen brings its own music object; the old one goes only if we really leave.
        if (e.loadScene(core::kTitleScene))
            if (vel::GameObject* music = e.find("BackgroundMusic")) e.destroy(music);
        return;
    }
    e.loadScene(core::kLevelsScene);
}

}  // namespace frontend
