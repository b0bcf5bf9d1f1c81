/*
 * Moves each axis a share of its remaining way to 1 per frame: at 0.02 s, 0.5 becomes 0.6, and the
 * cap prevents overshoot.
 */
#include "level/CoinLevelClear.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace level {

void CoinLevelClear::update() {
    float k = std::min(engine().time().deltaTime * 10.0f, 1.0f);
    vel::Transform& t = transform();
    vel::Vec3 s = t.localScale();
    t.setLocalScale({s.x + (1 - s.x) * k, s.y + (1 - s.y) * k, s.z + (1 - s.z) * k});
}

}  // namespace level
