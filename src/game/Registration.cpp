#include "game/Registration.h"

#include "platform/Registry.h"

namespace game {

void registerGameTypes(vel::Registry& /*r*/) {
}

}  // namespace game
