#pragma once
// Sizes its own box collider to 3 x 6 before its first frame and reports the size. No effect on play.
#include "platform/Component.h"

namespace vel {
class BoxCollider2D;
}

namespace parts {

class PartNew final : public vel::Behaviour {
public:
    float m_ScaleX = 0;
    float m_ScaleY = 0;

    static void describe(vel::Describe<PartNew>& d) {
        d.field("m_ScaleX", &PartNew::m_ScaleX).field("m_ScaleY", &PartNew::m_ScaleY);
    }

    void start() override;

private:
    vel::BoxCollider2D* m_Collider = nullptr;
};

}  // namespace parts
