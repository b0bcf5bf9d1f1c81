#pragma once
// Marks the object that carries a robot's sounds; it does nothing on any hook.
#include "platform/Component.h"

namespace guidance {

class RobotAudio final : public vel::Behaviour {};

}  // namespace guidance
