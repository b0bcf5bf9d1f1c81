#pragma once
// Kept on the title screen's camera for the scene data's sake: it has no fields and does nothing.
#include "platform/Component.h"

namespace frontend {

class AppTansparency final : public vel::Behaviour {};

}  // namespace frontend
