#include "platform/device/GameWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Engine.h"
#include "platform/FrameStats.h"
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

// What draws for an OpenGL renderer: the GL_RENDERER string; empty for other renderers.
std::string glRendererOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0)
        return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Mesa's software rasterizers: OpenGL drawn on the CPU, pixel by pixel through shaders.
bool drawsOnTheCpu(const std::string& glRenderer) {
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (glRenderer.find(cpu) != std::string::npos) return true;
    return false;
}

// OpenGL surely runs on the CPU here, without asking it (which costs a tenth of a second): Mesa is
// told to, or there is no graphics device at all (no DRM node, no NVIDIA device).
bool noGpuForSure() {
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::string(forced) != "0" && std::string(forced) != "false") return true;
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const char* dir : {"/dev/dri"})
        if (std::filesystem::exists(dir, ec)) return false;
    for (const char* dev : {"/dev/nvidia0", "/dev/nvidiactl"})
        if (std::filesystem::exists(dev, ec)) return false;
    return true;
#else
    return false;
#endif
}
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
    // Without a GPU, OpenGL is emulated on the CPU, which costs several times what SDL's own
    // software renderer does for the same picture (it is what off-screen shots draw with, too).
    // Unless a renderer was asked for by name (SDL_RENDER_DRIVER), draw with that one instead.
    const bool chosen = kPhone || config.software || SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    std::string cpuGl;
    if (!chosen && noGpuForSure()) {
        cpuGl = "the CPU";
    } else {
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, rflags);
        const std::string gl = w->renderer_ && !chosen ? glRendererOf(w->renderer_) : "";
        if (drawsOnTheCpu(gl)) {
            SDL_DestroyRenderer(w->renderer_);
            w->renderer_ = nullptr;
            cpuGl = gl.substr(0, gl.find(' '));
        }
    }
    if (!cpuGl.empty()) {
        // Straight into the window's own frame buffer (shared memory on X11), not through a GL texture.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
        w->note_ = "in place of OpenGL on " + cpuGl;
    }
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    // The software renderer never waits for the display, whatever it reports.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0)
        w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && std::string(info.name) != "software";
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

bool GameWindow::pumpEvents(PointerInput& events, bool takeInput) {
    if (kPhone && !safeArea_ && ++framesSinceInsets_ >= kInsetsEveryFrames) {
        framesSinceInsets_ = 0;
        Screen::setSafeInsets(platformSafeInsets(window_));
    }
    PointerInput* input = takeInput ? &events : nullptr;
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
                // Uncovered or shown again: what was on the screen may be gone.
                if ((e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED) &&
                    painter_)
                    painter_->invalidate();
                break;
            // The renderer lost its target textures, or all of its textures.
            case SDL_RENDER_TARGETS_RESET:
                if (painter_) painter_->targetsLost();
                break;
            case SDL_RENDER_DEVICE_RESET:
                if (painter_) painter_->clearCache();
                break;
            // Turned the other way up: the size stays, but a notch moves to the other side.
            case SDL_DISPLAYEVENT:
                if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION) refreshSize();
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F11) toggleFullscreen();
                // Esc on a desktop; the Android back key arrives as AC Back.
                if (input && e.key.keysym.sym == SDLK_ESCAPE) input->keyDown(Key::Escape);
                if (input && e.key.keysym.sym == SDLK_AC_BACK) input->keyDown(Key::Back);
                break;
            // Touches also arrive as mouse events marked SDL_TOUCH_MOUSEID: those are taken as touches.
            case SDL_MOUSEBUTTONDOWN:
                if (input && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input->pointerDown(kMouseTouch, toPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (input && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input->pointerUp(kMouseTouch, toPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (input && e.motion.which != SDL_TOUCH_MOUSEID)
                    input->pointerMove(kMouseTouch, toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                if (input) input->pointerDown(fingerIndex(e.tfinger.fingerId), fingerAt(e.tfinger));
                break;
            case SDL_FINGERMOTION:
                if (input) input->pointerMove(fingerIndex(e.tfinger.fingerId), fingerAt(e.tfinger));
                break;
            case SDL_FINGERUP:
                if (input) input->pointerUp(fingerIndex(e.tfinger.fingerId), fingerAt(e.tfinger));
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
    if (painter_) painter_->invalidate();
}

void GameWindow::paint(Engine& engine) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w != width_ || h != height_) refreshSize();
    {
        PhaseTimer t(engine.stats(), FramePhase::DrawList);
        engine.system<RenderWorld>().buildDrawList(width_, height_, list_);
    }
    PhaseTimer t(engine.stats(), FramePhase::Paint);
    if (!painter_) painter_ = std::make_unique<Painter>(renderer_, engine.config().dataDir / "sprites");
    if (painter_->paint(list_)) drawn_ = true;
}

void GameWindow::attach(Engine& engine) {
    attached_ = &engine;
    if (painter_) painter_->invalidate();
    engine.system<RenderWorld>().setPresenter([this, &engine] {
        if (painting_) paint(engine);
    });
}

int GameWindow::refreshRate() const {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

std::string GameWindow::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "";
}

bool GameWindow::present() {
    if (!drawn_) return false;
    SDL_RenderPresent(renderer_);
    drawn_ = false;
    return true;
}

bool GameWindow::saveShown(Engine& engine, const std::string& pngPath, std::string* error) {
    if (painter_) painter_->invalidate();
    paint(engine);
    SDL_Surface* s = readPixels(error);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, pngPath.c_str()) == 0;
    if (!ok && error) *error = "cannot write " + pngPath + ": " + SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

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
