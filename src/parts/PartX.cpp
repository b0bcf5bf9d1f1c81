/*
 * Sends a press to the Part on the root object, if any.
 */
#include "parts/PartX.h"

#include "parts/Part.h"
#include "platform/GameObject.h"

namespace parts {

void PartX::onPointerDown() {
    if (Part* part = gameObject().root()->getComponent<Part>()) part->BackToShelf();
}

}  // namespace parts
