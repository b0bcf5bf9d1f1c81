// The iOS side of platformSafeInsets: the SDL window's UIWindow reports its safe area in points.
#include "platform/device/SafeArea.h"

#include <SDL.h>
#include <SDL_syswm.h>
#import <UIKit/UIKit.h>

namespace vel {

SafeInsets platformSafeInsets(SDL_Window* window) {
    SafeInsets out;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_UIKIT) return out;
    UIWindow* ui = info.info.uikit.window;
    if (!ui) return out;
    UIEdgeInsets in = ui.safeAreaInsets;
    // Points to the drawable's pixels, as SDL sizes them (high-DPI windows draw at native scale).
    int points = 0, pixels = 0, ignored = 0;
    SDL_GetWindowSize(window, &points, &ignored);
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &pixels, &ignored);
    double scale = points > 0 && pixels > 0 ? static_cast<double>(pixels) / points : 1.0;
    out.left = static_cast<int>(in.left * scale + 0.5);
    out.top = static_cast<int>(in.top * scale + 0.5);
    out.right = static_cast<int>(in.right * scale + 0.5);
    out.bottom = static_cast<int>(in.bottom * scale + 0.5);
    return out;
}

}  // namespace vel
