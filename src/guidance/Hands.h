#pragma once
// The pointer hands the tutorials put over what the player should press or drag next. Each hand
// template animates itself; the guides only create hands and remove them by instance name.
#include <optional>
#include <string>

#include "platform/Math.h"
#include "platform/Refs.h"

namespace vel {
class Engine;
class GameObject;
}  // namespace vel

namespace guidance {

inline constexpr const char* kTapHand = "UI-Hand-Click-Loop(Clone)";
inline constexpr const char* kDragHand = "UI-Hand-Click-and-Move(Clone)";
inline constexpr const char* kDoubleTapHand = "UI-Hand-Double-Click(Clone)";
inline constexpr float kHandZ = -8.0f;  // in front of the parts, the panel and the robot's balloon

inline constexpr const char* kStartButton = "CPanel Start";    // also the stop button during a run
inline constexpr vel::Vec2 kStartButtonOffset{-0.477f, -0.575f};  // a hand's place by it
inline constexpr const char* kTutorialRobot = "Robot Tutorial";

/// Destroys the first active hand of that name that is not already going; nothing when there is none.
void removeHand(vel::Engine& engine, const char* instanceName);

/// A hand at `offset` from the named object's world position (skipped when the object is not
/// there), turned as its template is or to `rotationZ`.
vel::GameObject* showHandBy(vel::Engine& engine, const vel::TemplateRef& hand, const char* target, vel::Vec2 offset,
                            std::optional<float> rotationZ = std::nullopt);

/// Puts new words in a robot's balloon ("<robot>/Speech Balloon/Text") and asks it to say them.
void robotSays(vel::Engine& engine, const char* robot, const std::string& text);

}  // namespace guidance
