#pragma once
// A target: the first time during a run that it touches an object tagged "Goal", it counts once
// toward the level's targets, through the Part on the same object.
#include "platform/Component.h"

namespace level {

class TargetObject final : public vel::Behaviour {
public:
    void onTriggerEnter(vel::Collider2D& other) override;
};

}  // namespace level
