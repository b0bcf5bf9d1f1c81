/*
 * Holds the single registry, created on first use, so registration cannot come too early.
 */
#include "platform/anim/StateBehaviour.h"

namespace vel {

StateBehaviourRegistry& stateBehaviours() {
    static StateBehaviourRegistry r;
    return r;
}

}  // namespace vel
