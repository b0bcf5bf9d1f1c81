#include "parts/AlertSide.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace parts {

void AlertSide::start() {
    if (transform().localScale().x < kShortestSide) {
        vel::Log::debug("HERE");
        engine().destroy(&gameObject());
    }
}

}  // namespace parts
