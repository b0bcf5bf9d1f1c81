#include "platform/Registry.h"

namespace vel {

// Every engine component that a data file may name, in one list.
void registerEngineTypes(Registry& /*r*/) {
}

}  // namespace vel
