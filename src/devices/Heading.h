#pragma once
// Where a device's moving piece points on screen: its local +x axis as its transforms place it.
// A part flipped by the flip button (a negative x scale up the chain) points the other way, so a
// flipped glove, dart, cannon or airship goes where its picture faces.
#include <string>

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace devices {

inline vel::Vec2 heading(const vel::Transform& t) {
    vel::Vec2 d = t.worldMatrix().applyLinear({1, 0});
    float len = d.length();
    return len > 0 ? d / len : vel::Vec2{1, 0};
}

/// A world position as the debug log writes it: "(x.xx, y.yy, z.zz)".
std::string logVector(vel::Vec3 v);

}  // namespace devices
