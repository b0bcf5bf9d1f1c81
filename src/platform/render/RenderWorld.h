#pragma once
// Everything that is drawn, kept by one subsystem: cameras, sprites, particle bursts, world text
// and canvases.
// It builds each frame's DrawList (back to front) and answers which interface element is under
// a screen point; the window and the off-screen shots paint the same list.
//
// Order: the world first — by world z, larger z first (smaller z is nearer the viewer, drawn
// later), then sortingOrder, then creation order — then the canvases by sortingOrder and
// creation, each in hierarchy order (parents before children), then the overlays.
#include <functional>
#include <vector>

#include "platform/Engine.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderTypes.h"

namespace vel {

class Camera;
class Canvas;
class ParticleBurst;
class SpriteRenderer;
class TextLabel;
class UIElement;
class UIButton;
struct OverlayView;
class SpriteLibrary;

class RenderWorld final : public Subsystem {
public:
    explicit RenderWorld(Engine& engine);

    void add(Camera* c);
    void remove(Camera* c);
    void add(SpriteRenderer* s);
    void remove(SpriteRenderer* s);
    void add(TextLabel* t);
    void remove(TextLabel* t);
    void add(Canvas* c);
    void remove(Canvas* c);
    void add(ParticleBurst* p);
    void remove(ParticleBurst* p);

    Camera* mainCamera() const;
    const std::vector<SpriteRenderer*>& sprites() const { return sprites_; }

    /// One interface element as laid out on a screen: its rectangle (pixels, y up), the tint
    /// from its colour and any pressed or dimmed button above it, and pixels per reference pixel.
    struct UIEntry {
        UIElement* element = nullptr;
        ScreenRect rect;
        Color tint;
        float unit = 1;
        bool flipX = false, flipY = false;
    };
    /// Every interface element on active objects of the canvases, back to front.
    void collectInterface(int width, int height, std::vector<UIEntry>& out) const;

    struct InterfaceHit {
        UIElement* element = nullptr;  // the front-most raycast target under the point
        UIButton* button = nullptr;    // the enabled button on it or its nearest ancestor in the canvas
    };
    /// Where an element takes presses: its rectangle, grown to the `hitSize` of a button on its object.
    static ScreenRect pressRect(const UIEntry& entry);
    /// The front-most enabled raycast-target element whose press rectangle contains `p` (pixels, y up).
    InterfaceHit raycastInterface(Vec2 p, int width, int height) const;

    /// This frame's drawing for a screen of this size.
    void buildDrawList(int width, int height, DrawList& out) const;
    /// Draws every press area over the screen (--show-hit-areas).
    void setShowHitAreas(bool show) { showHitAreas_ = show; }
    bool showHitAreas() const { return showHitAreas_; }

    /// What the render phase does (the window sets it to paint and present); nothing when unset.
    void setPresenter(std::function<void()> presenter) { presenter_ = std::move(presenter); }
    void render() override {
        if (presenter_) presenter_();
    }

private:
    void buildWorld(int width, int height, DrawList& out) const;
    void buildInterface(int width, int height, DrawList& out) const;
    void buildOverlay(const OverlayView& view, int width, int height, DrawList& out) const;
    void buildHitAreas(int width, int height, DrawList& out) const;

    Engine& engine_;
    // Taken when made: a subsystem created during a phase would upset the engine's loop over them.
    SpriteLibrary& library_;
    uint64_t sequence_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<SpriteRenderer*> sprites_;
    std::vector<TextLabel*> labels_;
    std::vector<Canvas*> canvases_;
    std::vector<ParticleBurst*> bursts_;
    std::function<void()> presenter_;
    bool showHitAreas_ = false;
};

}  // namespace vel
