#pragma once
// The game's window: an SDL window and renderer, the painter, and the events that become pointer
// input. On a desktop resizable, landscape 1280 × 720 by default, full screen on request; F11
// toggles it. On a phone always the whole screen, landscape only (either way up).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/Screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace vel {

class Engine;
class Painter;
class PointerInput;

class GameWindow {
public:
    struct Config {
        int width = 1280;
        int height = 720;
        bool fullscreen = false;
        bool vsync = true;
        bool hidden = false;    // a real window that is not shown
        bool software = false;  // draw with SDL's software renderer (as off-screen shots do), not the GPU
        std::string title = "Vellinor";
        /// The covered strips to lay out around instead of the phone's own (--safe-area).
        std::optional<SafeInsets> safeArea;
    };

    /// Opens the window (SDL video must be initialised); nullptr with the reason in `error`.
    static std::unique_ptr<GameWindow> open(const Config& config, std::string* error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Handles the waiting events: pointer and touch events go to `input`, a resize (or a phone
    /// turned the other way up) updates the Screen's size and safe area, F11 toggles full screen.
    /// False once the window was closed.
    bool pumpEvents(PointerInput& input);
    /// Draws the engine's scene into the back buffer (the engine's render phase calls this once
    /// attach() was called).
    void paint(Engine& engine);
    /// Makes the engine's render phase paint this window.
    void attach(Engine& engine);
    void present();
    void toggleFullscreen();

    /// Drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    /// Whether presenting waits for the display (if not, the loop paces itself).
    bool vsync() const { return vsync_; }
    /// The SDL renderer in use ("opengl", "software", ...).
    std::string rendererName() const;
    /// The SDL window itself (tests resize it as a player's drag would).
    SDL_Window* sdlWindow() const { return window_; }
    /// What is in the back buffer now, as a new RGBA32 surface (the caller frees it).
    SDL_Surface* readPixels(std::string* error) const;

private:
    GameWindow() = default;
    void refreshSize();
    int fingerIndex(long long fingerId);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
    int width_ = 0, height_ = 0;
    bool vsync_ = false;
    std::map<long long, int> fingers_;  // SDL finger id -> our touch id
    int nextFinger_ = 1;
    Engine* attached_ = nullptr;
    std::optional<SafeInsets> safeArea_;
    int framesSinceInsets_ = 0;
};

}  // namespace vel
