/*
 * Gives the frame phases their printed names and supplies the clock reading that PhaseTimer takes
 * twice and subtracts.
 */
#include "platform/FrameStats.h"

#include <chrono>

namespace vel {

const char* phaseName(FramePhase p) {
    switch (p) {
        case FramePhase::Input: return "input";
        case FramePhase::Behaviours: return "behaviours";
        case FramePhase::Physics: return "physics";
        case FramePhase::Animation: return "animation";
        case FramePhase::DrawList: return "draw-list";
        case FramePhase::Paint: return "paint";
        case FramePhase::Present: return "present";
        case FramePhase::Other: return "other";
        // Count is the number of phases, not a phase, so it leaves the switch and gets "?" like a
        // value out of range.
        case FramePhase::Count: break;
    }
    return "?";
}

double FrameStats::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace vel
