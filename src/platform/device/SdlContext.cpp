/*
 * Pairs SDL_Init with SDL_Quit, which runs only if the start-up succeeded.
 */
#include "platform/device/SdlContext.h"

#include <SDL.h>

namespace vel {

SdlContext::SdlContext() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = SDL_GetError();
        return;
    }
    ok_ = true;
}

SdlContext::~SdlContext() {
    if (ok_) SDL_Quit();
}

}  // namespace vel
