#include "frontend/RatePrompt.h"

#include "core/GameManager.h"
#include "core/OneShot.h"
#include "core/Scenes.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "services/UAReporting.h"

namespace frontend::rate {

void click(const vel::ClipRef& clip) {
    core::playOneShot(clip, core::kClickVolume);
}

void report(vel::Engine& engine, void (services::UAReporting::*answer)()) {
    vel::GameObject* o = engine.find("UAReporting");
    if (auto* ua = o ? o->getComponent<services::UAReporting>() : nullptr) (ua->*answer)();
}

void goOn(vel::Engine& engine) {
    const std::string& next = core::GameManager::nextSceneName;
    // After the last level the name is one past it, which no scene carries; refusing the load
    // would leave the player stuck on the prompt.
    if (engine.loader().sceneExists(next) && engine.loadScene(next)) return;
    engine.loadScene(core::kLevelsScene);
}

}  // namespace frontend::rate
