#pragma once
// The "back" of a desktop and a phone: Esc on the keyboard, the Android back key (AC Back).
namespace core {

/// Whether Esc or the back key went down this frame; takes the press, so it acts in one place.
/// Call it only where the press will be acted on.
bool takeBackKey();

}  // namespace core
