#pragma once
// A side piece of a part's alert frame. The sides of a small part would stick out past its
// corners, so a side shorter than 0.4 removes itself the first time the frame shows.
#include "platform/Component.h"

namespace parts {

class AlertSide final : public vel::Behaviour {
public:
    static constexpr float kShortestSide = 0.4f;

    void start() override;
};

}  // namespace parts
