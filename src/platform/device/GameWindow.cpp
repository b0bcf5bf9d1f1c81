#include "platform/device/GameWindow.h"

#include <SDL.h>

#include "platform/Engine.h"
#include "platform/device/Painter.h"
#include "platform/device/SafeArea.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/render/RenderWorld.h"
#include "platform/services/PlatformService.h"

namespace vel {

namespace {
constexpr int kMouseTouch = 0;  // the mouse is touch 0; fingers count from 1
constexpr bool kPhone = kPhoneBuild;
// A phone may report its notch late, or change it without an event: asked again this often.
constexpr int kInsetsEveryFrames = 30;
}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(const Config& config, std::string* error) {
    std::unique_ptr<GameWindow> w(new GameWindow());
    // On Android the back key would close the app; the game answers it itself (as AC Back).
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Landscape only, either way up: the levels are laid out for a wide screen. (iOS and Android read
    // this when the window is made; the desktop ignores it.)
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    // A drag down to the shelf must not pull up the iPhone's home screen: the first swipe at the
    // bottom edge only wakes the home indicator.
    SDL_SetHint(SDL_HINT_IOS_HIDE_HOME_INDICATOR, "2");
    w->safeArea_ = config.safeArea;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A phone's window is its whole screen, whatever size was asked for.
    if (config.fullscreen || kPhone) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                  config.height, flags);
    if (!w->window_) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 320, 180);
    Uint32 rflags = (config.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) |
                    (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, rflags);
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0) w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    w->refreshSize();
    return w;
}

GameWindow::~GameWindow() {
    if (attached_)
        if (RenderWorld* w = attached_->findSystem<RenderWorld>()) w->setPresenter(nullptr);
    painter_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

void GameWindow::refreshSize() {
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    Screen::setSize(width_, height_);
    Screen::setSafeInsets(safeArea_ ? *safeArea_ : platformSafeInsets(window_));
}

int GameWindow::fingerIndex(long long fingerId) {
    auto it = fingers_.find(fingerId);
    if (it != fingers_.end()) return it->second;
    return fingers_[fingerId] = nextFinger_++;
}

bool GameWindow::pumpEvents(PointerInput& input) {
    if (kPhone && !safeArea_ && ++framesSinceInsets_ >= kInsetsEveryFrames) {
        framesSinceInsets_ = 0;
        Screen::setSafeInsets(platformSafeInsets(window_));
    }
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Mouse coordinates come in window points; the game works in drawable pixels (high-DPI screens).
    auto toPixels = [&](int x, int y) {
        return Vec2{x * static_cast<float>(width_) / std::max(1, ww), y * static_cast<float>(height_) / std::max(1, wh)};
    };
    auto fingerAt = [&](const SDL_TouchFingerEvent& f) { return Vec2{f.x * width_, f.y * height_}; };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    refreshSize();
                    SDL_GetWindowSize(window_, &ww, &wh);
                }
                break;
            // Turned the other way up: the size stays, but a notch moves to the other side.
            case SDL_DISPLAYEVENT:
                if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION) refreshSize();
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F11) toggleFullscreen();
                // Esc on a desktop; the Android back key arrives as AC Back.
                if (e.key.keysym.sym == SDLK_ESCAPE) input.keyDown(Key::Escape);
                if (e.key.keysym.sym == SDLK_AC_BACK) input.keyDown(Key::Back);
                break;
            // Touches also arrive as mouse events marked SDL_TOUCH_MOUSEID: those are taken as touches.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.pointerDown(kMouseTouch, toPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.pointerUp(kMouseTouch, toPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) input.pointerMove(kMouseTouch, toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN: input.pointerDown(fingerIndex(e.tfinger.fingerId), fingerAt(e.tfinger)); break;
            case SDL_FINGERMOTION: input.pointerMove(fingerIndex(e.tfinger.fingerId), fingerAt(e.tfinger)); break;
            case SDL_FINGERUP:
                input.pointerUp(fingerIndex(e.tfinger.fingerId), fingerAt(e.tfinger));
                fingers_.erase(e.tfinger.fingerId);
                break;
            default: break;
        }
    }
    return true;
}

void GameWindow::toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    refreshSize();
}

void GameWindow::paint(Engine& engine) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w != width_ || h != height_) refreshSize();
    DrawList list;
    engine.system<RenderWorld>().buildDrawList(width_, height_, list);
    if (!painter_) painter_ = std::make_unique<Painter>(renderer_, engine.config().dataDir / "sprites");
    painter_->paint(list);
}

void GameWindow::attach(Engine& engine) {
    attached_ = &engine;
    engine.system<RenderWorld>().setPresenter([this, &engine] { paint(engine); });
}

std::string GameWindow::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "";
}

void GameWindow::present() { SDL_RenderPresent(renderer_); }

SDL_Surface* GameWindow::readPixels(std::string* error) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        if (error) *error = std::string("cannot read the window's pixels: ") + SDL_GetError();
        if (s) SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace vel
