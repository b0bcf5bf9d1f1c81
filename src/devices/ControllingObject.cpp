#include "devices/ControllingObject.h"

#include "core/LevelManager.h"
#include "devices/ConnectedObject.h"
#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"

namespace devices {

void ControllingObject::onTriggerEnter(vel::Collider2D& other) {
    if (!core::LevelManager::levelStarted || other.gameObject().tag == "Effector") return;
    if (!affectedObject) return;
    if (auto* connected = affectedObject->getComponent<ConnectedObject>()) {
        connected->launched = true;
        // Armed: from this frame on its readers stop holding their pieces at rest. Left to the
        // connected object's next physics step, a run after a stop would set its device going a
        // frame or a step later than the first run of the level, and play out differently.
        connected->restarted = false;
    }
}

}  // namespace devices
