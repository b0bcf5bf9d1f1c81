#pragma once
// The second level's guide, six steps driven by what the player does: start the machine, stop it,
// drag the wedge from the shelf to the marked place, flip it, start again. A hand points at each
// next press and the tutorial robot says it.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace guidance {

class TutorialLevel2 final : public vel::Behaviour {
public:
    vel::TemplateRef hand;   // the tapping hand
    vel::TemplateRef hand1;  // the press-and-drag hand
    vel::TemplateRef hand2;  // only its turn is used: the tapping hand by the placed part
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // where the part counts as placed (bounds excluded)

    static void describe(vel::Describe<TutorialLevel2>& d);
    void start() override;
    void update() override;

    void ShowHand1();
    void ShowHand1a();
    void ShowHand2();
    void ShowHand3();
    void ShowHand1b();

    /// The step counter: 0 before the first run, 1 during it, 2 after the stop, 3 from the drag step.
    int step() const { return starts; }

    static constexpr const char* kPart = "Incline Left(Clone)";
    static constexpr const char* kMarker = "InclineTemplate";
    static constexpr float kStartHandDelay = 2.0f;
    static constexpr float kStopHandDelay = 1.5f;
    static constexpr float kDragHandDelay = 1.0f;
    static constexpr vel::Vec3 kMarkerAt{-0.45f, 0.62f, -2.5f};
    static constexpr float kMarkerShrunk = 0.6f;
    static constexpr vel::Vec2 kDragHandOffset{-0.477f, -0.575f};  // from the part on the shelf
    static constexpr vel::Vec2 kFlipHandOffset{0.377f, -1.005f};   // from the placed part
    static constexpr vel::Vec3 kRobotLastAt{4.81f, -2.48f, 0.0f};

private:
    int starts = 0;
    vel::ObjectRef go;  // the part to place
    bool nextHand = false;       // step 4 has happened
    bool doubleClicked = false;  // step 5 has happened
    bool handShown = false;      // step 1 has been scheduled
};

}  // namespace guidance
