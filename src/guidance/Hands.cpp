#include "guidance/Hands.h"

#include "guidance/Robot.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/TextLabel.h"

namespace guidance {

void removeHand(vel::Engine& engine, const char* instanceName) {
    // Hands are roots. One marked earlier in this frame still stands until the frame ends; the
    // next one of that name is the one to go.
    for (vel::GameObject* h : engine.roots())
        if (h->name == instanceName && h->activeInHierarchy() && !h->destroying()) {
            engine.destroy(h);
            return;
        }
}

vel::GameObject* showHandBy(vel::Engine& engine, const vel::TemplateRef& hand, const char* target, vel::Vec2 offset,
                            std::optional<float> rotationZ) {
    vel::GameObject* at = engine.find(target);
    if (!at || hand.empty()) return nullptr;
    vel::Vec3 p = at->transform().position();
    return engine.instantiate(hand, {p.x + offset.x, p.y + offset.y, kHandZ}, rotationZ);
}

void robotSays(vel::Engine& engine, const char* robot, const std::string& text) {
    vel::GameObject* r = engine.find(robot);
    if (!r) return;
    if (vel::GameObject* t = r->find("Speech Balloon/Text"))
        if (auto* label = t->getComponent<vel::TextLabel>()) label->setText(text);
    // The robot's behaviour sits on the robot or on the stand it is carried by.
    if (auto* host = r->getComponentInParent<Robot>()) host->textUpdated = false;
}

}  // namespace guidance
