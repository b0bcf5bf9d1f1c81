#pragma once
// The level select's first visit: a tapping hand points at level 1 a quarter second after the
// screen opens. The hand is shown on one visit only: the store remembers it from its creation.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace guidance {

class TutorialLevelSelect final : public vel::Behaviour {
public:
    vel::TemplateRef hand;  // the tapping hand

    static void describe(vel::Describe<TutorialLevelSelect>& d);
    void start() override;
    void update() override;
    void ShowHand();

    static constexpr float kDelay = 0.25f;
    static constexpr vel::Vec2 kOffset{-0.35f, -0.575f};  // from the centre of "001"
};

}  // namespace guidance
