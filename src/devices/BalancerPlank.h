#pragma once
// The work both balancer twins share: the plank of a see-saw part, its fixed frame layout, its
// collider switching and put-back, and its share of the part's overlap count. The twins differ
// only in the values of a BalancerTwin.
#include "platform/Math.h"

namespace vel {
class Collider2D;
class GameObject;
}  // namespace vel

namespace devices {

/// What tells the two mirror twins apart.
struct BalancerTwin {
    float restAngle;        // world z of the plank after a stop, degrees
    vel::Vec3 backToShelf;  // local position of the root's "Back2shelfX"
    bool movesFrames;       // "Frame" and "Frame Alert" follow the plank's local position
};

/// The plank's run state, as the twins keep it.
struct BalancerState {
    bool restarted = false;     // put back since the last run began
    bool levelStarted = false;  // the shared flag as last seen
    bool laidOut = false;       // the fixed frame layout has been applied
};

namespace balancer {

/// Where the plank rests, relative to the part, after every stop.
inline constexpr vel::Vec2 kRestPosition{0, 0.3730003f};
/// The containers of the right twin stand this far from the plank.
inline constexpr vel::Vec3 kFrameOffset{-0.21f, -0.3730003f, 0};

/// The fixed positions of the root's frame children and back-to-shelf button.
void layOut(vel::GameObject& plank, const BalancerTwin& twin);
/// Lays the frames out once, and keeps the button where the layout put it.
void keepLayout(vel::GameObject& plank, const BalancerTwin& twin, BalancerState& state);
/// The per-frame work: the first frame of a run, the once-per-stop put-back, the collider switch.
void frame(vel::GameObject& plank, const BalancerTwin& twin, BalancerState& state);
void triggerEnter(vel::GameObject& plank, vel::Collider2D& other);
void triggerExit(vel::GameObject& plank, vel::Collider2D& other);

}  // namespace balancer
}  // namespace devices
