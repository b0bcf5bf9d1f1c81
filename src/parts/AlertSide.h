#pragma once
// A side piece of a part's alert frame ("Frame Alert/Side Top" ...). A side shorter than 0.4
// removes itself the first time the frame shows, so a small part's frame is its corners alone. A
// longer one fits its picture (the child "Bar") from corner to corner: the side's own length,
// 1.39 times the part's size less 0.4, would reach past the corners of a long part.
#include "platform/Component.h"

namespace parts {

class AlertSide final : public vel::Behaviour {
public:
    static constexpr float kShortestSide = 0.4f;

    void start() override;

private:
    void fitBar();
};

}  // namespace parts
