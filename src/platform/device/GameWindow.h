#pragma once
// The game's window: an SDL window and renderer, the painter, and the events that become pointer
// input. On a desktop resizable, landscape 1280 × 720 by default, full screen on request; F11
// toggles it. On a phone always the whole screen, landscape only (either way up).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/Screen.h"
#include "platform/render/DrawList.h"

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
                                // (chosen anyway when OpenGL is emulated on the CPU)
        std::string title = "Vellinor";
        /// The covered strips to lay out around instead of the phone's own (--safe-area).
        std::optional<SafeInsets> safeArea;
    };

    /// Opens the window (SDL video must be initialised); nullptr with the reason in `error`.
    static std::unique_ptr<GameWindow> open(const Config& config, std::string* error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Handles the waiting events: pointer, touch and key events go to `input` (dropped when not
    /// `takeInput`, as while a script plays), a resize (or a phone turned the other way up) updates
    /// the Screen's size and safe area, F11 toggles full screen. False once the window was closed.
    bool pumpEvents(PointerInput& input, bool takeInput = true);
    /// Draws the engine's scene into the back buffer (the engine's render phase calls this once
    /// attach() was called). A frame that looks exactly like the one shown is not drawn again.
    void paint(Engine& engine);
    /// Makes the engine's render phase paint this window (afresh: the next paint draws).
    void attach(Engine& engine);
    /// Off, the render phase paints nothing: a frame that will not be shown (one of several run
    /// to catch up with real time) need not be drawn.
    void setPainting(bool on) { painting_ = on; }
    /// Shows what paint drew; false, showing nothing new, when it drew nothing (the picture on
    /// the screen is still right).
    bool present();
    void toggleFullscreen();

    /// Drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    /// Whether presenting waits for the display (if not, the loop paces itself).
    bool vsync() const { return vsync_; }
    /// The display's refresh rate in Hz; 0 when it is not known.
    int refreshRate() const;
    /// The SDL renderer in use ("opengl", "software", ...).
    std::string rendererName() const;
    /// Why that renderer, when it is not the one first asked for ("in place of OpenGL on llvmpipe").
    const std::string& rendererNote() const { return note_; }
    /// The SDL window itself (tests resize it as a player's drag would).
    SDL_Window* sdlWindow() const { return window_; }
    /// What is in the back buffer now, as a new RGBA32 surface (the caller frees it).
    SDL_Surface* readPixels(std::string* error) const;
    /// Paints the engine's scene as the window shows it and writes it as a PNG (not presented).
    bool saveShown(Engine& engine, const std::string& pngPath, std::string* error);

private:
    GameWindow() = default;
    void refreshSize();
    int fingerIndex(long long fingerId);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
    int width_ = 0, height_ = 0;
    bool vsync_ = false;
    std::string note_;
    std::map<long long, int> fingers_;  // SDL finger id -> our touch id
    int nextFinger_ = 1;
    Engine* attached_ = nullptr;
    bool drawn_ = false;     // paint drew something present() has not shown yet
    bool painting_ = true;   // setPainting
    DrawList list_;          // kept, so its items' storage is reused frame after frame
    std::optional<SafeInsets> safeArea_;
    int framesSinceInsets_ = 0;
};

}  // namespace vel
