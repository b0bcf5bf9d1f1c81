/*
 * Two ways lead to the title scene: the wait begun in start(), and a press on an object named
 * "Company". Neither cancels the other.
 */
#include "frontend/Company.h"

#include "core/Scenes.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace frontend {

void Company::start() {
    invokeRealtime("LogoWait", kLogoSeconds);
}

void Company::LogoWait() {
    engine().loadScene(core::kTitleScene);
}

void Company::OnClicked(vel::GameObject* button) {
    if (button && button->name == "Company") engine().loadScene(core::kTitleScene);
}

void Company::onPointerDown() {
    OnClicked(&gameObject());
}

}  // namespace frontend
