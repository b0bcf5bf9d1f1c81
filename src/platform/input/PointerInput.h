#pragma once
// Pointer, touch and key input: fed by the window (or the automation runner) as events in window
// pixels, origin top-left, and key presses; queued, and dispatched in the engine's pointer phase.
//
// A press goes to an overlay when one is up (dialog, leaderboard), else to the front-most
// interface button under the pointer, else to the front-most enabled collider under it (smallest
// world z; triggers included). The collider's object takes it — or, when no behaviour there
// handles pointers, its nearest ancestor that has one. Where that finds no taker, the front-most
// margin under the pointer takes it the same way: a HitArea (a button's finger-sized margin) or a
// collider marked pressMargin (a part's grown grab area). That object gets onPointerDown, then
// onPointerDrag on every following frame while the press is held (moved or not), and onPointerUp
// at the release, wherever the pointer is then. Only the first finger down presses; further
// fingers count as touches.
#include <functional>
#include <vector>

#include "platform/Engine.h"
#include "platform/Refs.h"
#include "platform/input/Input.h"

namespace vel {

class UIButton;
class HitArea;

class PointerInput final : public Subsystem {
public:
    explicit PointerInput(Engine& engine);

    void pointerDown(int touchId, Vec2 screenPx);  // screen pixels, origin top-left
    void pointerMove(int touchId, Vec2 screenPx);
    void pointerUp(int touchId, Vec2 screenPx);
    void setExtraTouches(int n);                    // simulated fingers beyond the real ones
    /// Drops the events fed since the last pointer phase (a window whose pointer is not listened to).
    void discardQueued() { queue_.clear(); }
    void keyDown(Key key);                          // a key went down (repeats are not fed)

    /// Objects with colliders under a world point, in creation order. By default the physics
    /// world's colliders (enabled ones, triggers included); tests may put in their own, and
    /// nullptr puts the default back.
    using WorldHitTest = std::function<std::vector<GameObject*>(Vec2 worldPoint)>;
    void setWorldHitTest(WorldHitTest test);

    // --- read side (Input:: forwards here) ---
    int touchCount() const;
    Touch touch(int index) const;
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return primary_ >= 0; }
    bool pointerOverInterface() const;
    bool keyPressed(Key key) const;
    bool takeKeyPress(Key key);
    /// The world object a press at `p` (pixels, origin bottom-left) would go to now, overlays and
    /// interface apart: the collider rule, then the hit areas. nullptr when nothing would take it.
    GameObject* worldTargetAt(Vec2 p) const;
    /// The hit areas of the world, in creation order.
    const std::vector<HitArea*>& hitAreas() const { return hitAreas_; }
    void addHitArea(HitArea* area);
    void removeHitArea(HitArea* area);

    /// The object that took the held press, or nullptr.
    GameObject* pressedObject() const { return pressed_.get(); }
    /// The overlay button held down (OverlayButtonId), or 0.
    int pressedOverlayButton() const { return overlayPressed_; }

    /// The presses and releases of the pointing finger this frame, in order, as fed (window pixels),
    /// each press with what took it (the world object or interface button; empty when nothing did),
    /// for watchers that record play. Cleared at the start of every pointer phase.
    struct PressRecord {
        bool down = true;
        Vec2 px;
        ObjectRef object;
    };
    const std::vector<PressRecord>& pressesThisFrame() const { return presses_; }
    /// The pointing finger's latest position as fed, in window pixels (pointerPosition() is the same
    /// point with y up).
    Vec2 pointerPixel() const { return pointerPx_; }

    void pointerPhase() override;

private:
    enum class Kind { Down, Move, Up, KeyDown };
    struct Event {
        Kind kind;
        int id;  // the touch id, or the Key
        Vec2 px;
    };
    struct Finger {
        int id;
        Vec2 position;
        Vec2 start;  // position at the start of this frame
        TouchPhase phase;
    };

    Vec2 toReadSpace(Vec2 px) const;
    Finger* finger(int id);
    void press(Vec2 p);
    void release(Vec2 p);
    void sendToPressed(void (Behaviour::*hook)());
    UIButton* heldButton() const;
    void refreshButton();

    Engine& engine_;
    std::vector<Event> queue_;
    std::vector<Finger> fingers_;
    int extra_ = 0;
    int primary_ = -1;  // touch id of the finger that presses, -1 when none
    bool pressedThisFrame_ = false;
    Vec2 pointer_;
    Vec2 pointerPx_;
    std::vector<PressRecord> presses_;
    ObjectRef pressed_;          // the world object that took the press
    ObjectRef buttonObject_;     // the interface button that took it
    int overlayPressed_ = 0;
    unsigned keysPressed_ = 0;  // a bit per Key pressed this frame and not yet taken
    WorldHitTest hitTest_;
    std::vector<HitArea*> hitAreas_;
};

}  // namespace vel
