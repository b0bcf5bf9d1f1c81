#pragma once
// The first level's guide: two seconds after the intro screen closes a tapping hand points at the
// start button, and goes once the machine runs. The tutorial robot steps aside for it.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace guidance {

class TutorialLevel1 final : public vel::Behaviour {
public:
    vel::TemplateRef hand;  // the tapping hand

    static void describe(vel::Describe<TutorialLevel1>& d);
    void update() override;
    void ShowHand();

    static constexpr float kDelay = 2.0f;
    static constexpr vel::Vec3 kRobotAt{3.63f, -2.0f, 0.0f};

private:
    bool handShown = false;  // the hand has been scheduled
};

}  // namespace guidance
