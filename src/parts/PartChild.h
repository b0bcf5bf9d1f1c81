#pragma once
// On a child of a part: its polygon collider takes part in runs only.
#include "platform/Component.h"

namespace parts {

class PartChild final : public vel::Behaviour {
public:
    void start() override { launched = false; }
    void update() override;

private:
    bool launched = false;  // the collider is on for the current run
};

}  // namespace parts
