#pragma once
// What a device on a part's child needs of the part at the root of its hierarchy.
#include <string>

#include "parts/Part.h"
#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"

namespace devices {

/// The Part on the root object of the hierarchy, or null.
inline parts::Part* rootPart(const vel::GameObject& obj) {
    const vel::GameObject* o = &obj;
    while (o->parent()) o = o->parent();
    return o->getComponent<parts::Part>();
}

/// A part's grab area, frames and buttons: handles for the finger, never counted as overlaps.
/// Both spellings of the tag are taken: the buttons carry "PartControls".
inline bool isPartControl(const vel::Collider2D& c) {
    const std::string& tag = c.gameObject().tag;
    return tag == "PartControls" || tag == "PartsControls";
}

/// The other collider as the overlap log lines name it: "Ledge (BoxCollider2D)".
inline std::string describeCollider(const vel::Collider2D& c) {
    return c.gameObject().name + " (" + c.typeInfo().name + ")";
}

}  // namespace devices
