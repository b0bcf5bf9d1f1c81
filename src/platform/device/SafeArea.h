#pragma once
// What part of a phone's screen its notch, camera hole and rounded corners leave free, in the
// window's drawable pixels. SDL 2 has no call for it (SDL 3.2 brings SDL_GetWindowSafeArea), so each
// phone is asked in its own terms:
//   iOS      the SDL window's UIWindow: safeAreaInsets, in points, times the drawable's pixels per
//            point (SafeAreaIos.mm)
//   Android  the activity's window: getRootWindowInsets().getDisplayCutout(), in pixels, through the
//            game's activity (VellinorActivity.safeInsets, reached over JNI)
//   desktop  nothing is covered
#include "platform/input/Screen.h"

struct SDL_Window;

namespace vel {

/// The covered strips of the window's screen now; all 0 on a desktop or when the phone cannot say.
SafeInsets platformSafeInsets(SDL_Window* window);

}  // namespace vel
