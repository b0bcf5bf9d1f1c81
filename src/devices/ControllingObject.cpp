#include "devices/ControllingObject.h"

#include "core/LevelManager.h"
#include "devices/ConnectedObject.h"
#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"

namespace devices {

void ControllingObject::onTriggerEnter(vel::Collider2D& other) {
    if (!core::LevelManager::levelStarted || other.gameObject().tag == "Effector") return;
    if (!affectedObject) return;
    if (auto* connected = affectedObject->getComponent<ConnectedObject>()) connected->launched = true;
}

}  // namespace devices
