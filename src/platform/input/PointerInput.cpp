/*
 * Turns raw pointer and key events into presses on overlays, interface buttons and world objects.
 * Events wait in a queue until pointerPhase() drains it, once a frame, updating the fingers and
 * the key bits. The first finger down becomes the primary one, and it alone presses things.
 * press() looks for a taker from the front layer to the back and remembers it; drags, the held
 * look of a button and release() then work from that memory. The static Input functions read the
 * same state through the current engine.
 */
#include "platform/input/PointerInput.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/input/HitArea.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UIButton.h"

#if __has_include("platform/physics/PhysicsWorld.h")
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#define VEL_POINTER_HAS_PHYSICS 1
#endif

namespace vel {

namespace {
#ifdef VEL_POINTER_HAS_PHYSICS
// The objects of the colliders under the point: the plain ones, or those marked as press margins.
std::vector<GameObject*> physicsHits(Engine& engine, Vec2 world, bool margins) {
    std::vector<GameObject*> out;
    PhysicsWorld* physics = engine.findSystem<PhysicsWorld>();
    if (!physics) return out;
    for (Collider2D* c : physics->collidersAtPoint(world)) {
        if (c && c->isActiveAndEnabled() && c->pressMargin() == margins) out.push_back(&c->gameObject());
    }
    return out;
}
#endif

// A disabled handler does not count, so the search for a taker moves on to the parent.
bool handles(const GameObject& o) {
    for (auto& c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->handlesPointer() && b->isActiveAndEnabled()) return true;
    return false;
}
}  // namespace

PointerInput::PointerInput(Engine& engine) : engine_(engine) { setWorldHitTest(nullptr); }

void PointerInput::setWorldHitTest(WorldHitTest test) {
    // An empty function brings back the physics lookup where physics is built in; elsewhere
    // hitTest_ stays empty and worldTargetAt() goes straight to the margins.
    hitTest_ = std::move(test);
#ifdef VEL_POINTER_HAS_PHYSICS
    if (!hitTest_) hitTest_ = [this](Vec2 world) { return physicsHits(engine_, world, false); };
#endif
}

// ---------- feeding ----------

void PointerInput::pointerDown(int touchId, Vec2 px) { queue_.push_back({Kind::Down, touchId, px}); }
void PointerInput::pointerMove(int touchId, Vec2 px) { queue_.push_back({Kind::Move, touchId, px}); }
void PointerInput::pointerUp(int touchId, Vec2 px) { queue_.push_back({Kind::Up, touchId, px}); }
void PointerInput::setExtraTouches(int n) { extra_ = std::max(0, n); }
void PointerInput::keyDown(Key key) { queue_.push_back({Kind::KeyDown, static_cast<int>(key), {}}); }

namespace {
// Escape gives 1 and Back gives 2, so one number holds both presses.
unsigned keyBit(Key key) { return 1u << static_cast<unsigned>(key); }
}  // namespace

bool PointerInput::keyPressed(Key key) const { return (keysPressed_ & keyBit(key)) != 0; }

bool PointerInput::takeKeyPress(Key key) {
    if (!keyPressed(key)) return false;
    // Clearing the bit hides the press from later readers in this frame as well.
    keysPressed_ &= ~keyBit(key);
    return true;
}

// Flips y: with a height of 800, a window y of 100 becomes 700.
Vec2 PointerInput::toReadSpace(Vec2 px) const { return {px.x, static_cast<float>(Screen::height()) - px.y}; }

// Skips lifted fingers, so an id that goes up and down again within one frame gets a fresh entry
// while the old one still reads as Ended.
PointerInput::Finger* PointerInput::finger(int id) {
    for (auto& f : fingers_)
        if (f.id == id && f.phase != TouchPhase::Ended) return &f;
    return nullptr;
}

// ---------- reading ----------

int PointerInput::touchCount() const { return static_cast<int>(fingers_.size()) + extra_; }

Touch PointerInput::touch(int index) const {
    if (index < 0) return {};
    if (index < static_cast<int>(fingers_.size())) {
        const Finger& f = fingers_[index];
        // start is the position at the beginning of the frame, so several moves in one frame add
        // up to a single delta.
        Vec2 delta = f.phase == TouchPhase::Began ? Vec2{} : f.position - f.start;
        return {f.id, f.phase, f.position, delta};
    }
    // Simulated fingers follow the real ones: with one real finger and two extra, indices 1 and 2
    // get the ids 1001 and 1002.
    if (index < touchCount())
        return {1000 + index, TouchPhase::Stationary, {Screen::width() * 0.5f, Screen::height() * 0.5f}, {}};
    return {};
}

bool PointerInput::pointerOverInterface() const {
    if (currentOverlay(Screen::width(), Screen::height())) return true;
    const RenderWorld* world = engine_.findSystem<RenderWorld>();
    return world && world->raycastInterface(pointer_, Screen::width(), Screen::height()).element;
}

// ---------- the pointer phase ----------

void PointerInput::pointerPhase() {
    // Fingers lifted last frame are gone; the rest start the frame where they are.
    std::erase_if(fingers_, [](const Finger& f) { return f.phase == TouchPhase::Ended; });
    for (auto& f : fingers_) {
        f.start = f.position;
        f.phase = TouchPhase::Stationary;
    }
    // Read before the events run. If the finger lifts and another press begins in the same frame,
    // this is true but pressedThisFrame_ is too, so the new press gets no drag yet.
    bool heldBefore = primary_ >= 0;
    pressedThisFrame_ = false;
    presses_.clear();
    keysPressed_ = 0;  // a press lasts the frame it came in

    std::vector<Event> events;
    events.swap(queue_);  // handlers may feed more; those wait for the next frame
    for (const Event& e : events) {
        Vec2 p = toReadSpace(e.px);
        Finger* f = finger(e.id);
        switch (e.kind) {
            case Kind::Down:
                if (f) {  // a second down without an up: take it as a move
                    f->position = p;
                    if (e.id == primary_) {
                        pointer_ = p;
                        pointerPx_ = e.px;
                    }
                    break;
                }
                fingers_.push_back({e.id, p, p, TouchPhase::Began});
                // Further fingers are listed for touch() but press nothing while the primary one
                // is down.
                if (primary_ < 0) {
                    primary_ = e.id;
                    pointer_ = p;
                    pointerPx_ = e.px;
                    pressedThisFrame_ = true;
                    press(p);
                    // Recorded after press() has settled the target; the reference is empty when
                    // an overlay or nothing took the press.
                    presses_.push_back({true, e.px, pressed_ ? pressed_ : buttonObject_});
                }
                break;
            case Kind::Move:
                if (f) f->position = p;
                // The mouse moves without a button too: the pointer follows it when nothing is held.
                if (e.id == primary_ || (primary_ < 0 && !f)) {
                    pointer_ = p;
                    pointerPx_ = e.px;
                }
                break;
            case Kind::KeyDown:
                // An overlay holds the input: the keys go to it (it answers none) as presses do.
                if (!currentOverlay(Screen::width(), Screen::height())) keysPressed_ |= keyBit(static_cast<Key>(e.id));
                break;
            case Kind::Up:
                if (!f) break;
                f->position = p;
                f->phase = TouchPhase::Ended;
                if (e.id == primary_) {
                    pointer_ = p;
                    pointerPx_ = e.px;
                    presses_.push_back({false, e.px, {}});
                    // No remaining finger moves up to primary; the next new finger down does.
                    primary_ = -1;
                    release(p);
                }
                break;
        }
    }
    // Only resting fingers are promoted, so Began and Ended survive a move in the same frame.
    for (auto& f : fingers_)
        if (f.phase == TouchPhase::Stationary && !(f.position == f.start)) f.phase = TouchPhase::Moved;

    // Drags go to a press held since an earlier frame, every frame until its release.
    if (heldBefore && primary_ >= 0 && !pressedThisFrame_) sendToPressed(&Behaviour::onPointerDrag);
    // Done after all events, so a held button sees the pointer's final position for this frame.
    refreshButton();
}

void PointerInput::press(Vec2 p) {
    int w = Screen::width(), h = Screen::height();
    // All three memories are wiped first, so a press leaves at most one of them set and release()
    // cannot act on an older target.
    pressed_ = ObjectRef();
    buttonObject_ = ObjectRef();
    overlayPressed_ = 0;

    // An overlay covers everything: presses land on its buttons or nowhere.
    if (auto view = currentOverlay(w, h)) {
        if (const auto* b = view->buttonAt(p)) overlayPressed_ = b->id;
        return;
    }
    if (RenderWorld* world = engine_.findSystem<RenderWorld>()) {
        RenderWorld::InterfaceHit hit = world->raycastInterface(p, w, h);
        // Only a button ends the search here; a press on any other interface element goes on to
        // the world.
        if (hit.button) {
            buttonObject_ = ObjectRef(&hit.button->gameObject());
            hit.button->setHeld(true, true);
            // A Press button acts now, while a Release button waits for release() to find the
            // pointer still over it.
            if (hit.button->trigger == ButtonTrigger::Press) hit.button->click();
            return;
        }
    }
    GameObject* target = worldTargetAt(p);
    if (!target) return;
    pressed_ = ObjectRef(target);
    sendToPressed(&Behaviour::onPointerDown);
}

GameObject* PointerInput::worldTargetAt(Vec2 p) const {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    Vec3 world = cam->screenToWorld({p.x, p.y, 0}, Screen::width(), Screen::height());
    // Climbs from the object to the nearest one, itself included, that has an active handler; null
    // when the chain has none or starts from null.
    auto taker = [](GameObject* o) {
        while (o && !handles(*o)) o = o->parent();
        return o;
    };
    GameObject* front = nullptr;
    float frontZ = 0;
    if (hitTest_) {
        for (GameObject* o : hitTest_(world.xy())) {
            if (!o || !o->activeInHierarchy() || o->destroying()) continue;
            float z = o->transform().position().z;
            // A smaller z is nearer: for z values 0, -1, -1 in that order, the third object wins.
            if (!front || z <= frontZ) {  // equal z: the later-made one, as it is drawn in front
                front = o;
                frontZ = z;
            }
        }
    }
    // Just the front-most object and its ancestors are asked. If none of them handles presses,
    // objects behind it get no turn and the margins are tried.
    if (GameObject* target = taker(front)) return target;
    // Nothing there takes presses: a grown margin may, a button's hit area or a collider marked as
    // one (a part's touch box); the front-most of them.
    struct Margin {
        GameObject* object;
        float z;
    };
    std::vector<Margin> margins;
#ifdef VEL_POINTER_HAS_PHYSICS
    for (GameObject* o : physicsHits(engine_, world.xy(), true))
        if (o->activeInHierarchy() && !o->destroying()) margins.push_back({o, o->transform().position().z});
#endif
    for (const HitArea* h : hitAreas_)
        if (h->live() && !h->gameObject().destroying() && h->contains(world.xy()))
            margins.push_back({&h->gameObject(), h->transform().position().z});
    GameObject* area = nullptr;
    float areaZ = 0;
    for (const Margin& m : margins) {
        // Equal z: the later listed, as in the collider rule (margin colliders first, then hit areas).
        if (!area || m.z <= areaZ) {
            area = m.object;
            areaZ = m.z;
        }
    }
    // Again only the front-most margin is asked, and with no margins at all the result is null.
    return taker(area);
}

// Raw pointers, so each area must be removed before it dies; HitArea does so in onDetach(). The
// order of adding settles ties at equal z.
void PointerInput::addHitArea(HitArea* area) { hitAreas_.push_back(area); }
void PointerInput::removeHitArea(HitArea* area) { std::erase(hitAreas_, area); }

void PointerInput::release(Vec2 p) {
    int w = Screen::width(), h = Screen::height();
    if (overlayPressed_) {
        int id = overlayPressed_;
        overlayPressed_ = 0;
        // The overlay is fetched anew, since it may have closed or changed since the press. The
        // release counts only over a button with the same id.
        auto view = currentOverlay(w, h);
        const OverlayView::Button* b = view ? view->buttonAt(p) : nullptr;
        if (b && b->id == id) activateOverlayButton(id);
        return;
    }
    if (UIButton* b = heldButton()) {
        RenderWorld* world = engine_.findSystem<RenderWorld>();
        bool over = world && world->raycastInterface(p, w, h).button == b;
        b->setHeld(false, false);
        // Forgotten before click(), so heldButton() is already null while the click runs. Sliding
        // off the button and letting go clicks nothing.
        buttonObject_ = ObjectRef();
        if (over && b->trigger == ButtonTrigger::Release) b->click();
        return;
    }
    if (pressed_) {
        sendToPressed(&Behaviour::onPointerUp);
        pressed_ = ObjectRef();
    }
}

void PointerInput::sendToPressed(void (Behaviour::*hook)()) {
    GameObject* o = pressed_.get();
    if (!o) return;
    // Gathered first: a handler may add components or destroy the object.
    std::vector<Behaviour*> targets;
    for (auto& c : o->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->handlesPointer()) targets.push_back(b);
    uint64_t id = o->id();
    for (Behaviour* b : targets) {
        // Once a handler has emptied or changed the pressed reference, the remaining pointers may
        // be stale, so the round ends: if the first of three destroys the object, the other two
        // are not called.
        if (!pressed_ || pressed_.get()->id() != id) return;
        // Tested at the moment of the call, so a handler switched off by an earlier one is passed
        // over.
        if (b->isActiveAndEnabled()) (b->*hook)();
    }
}

UIButton* PointerInput::heldButton() const {
    // Null also when the object is gone or has lost its button, and callers then treat nothing as
    // held.
    GameObject* o = buttonObject_.get();
    return o ? o->getComponent<UIButton>() : nullptr;
}

void PointerInput::refreshButton() {
    UIButton* b = heldButton();
    if (!b) return;
    RenderWorld* world = engine_.findSystem<RenderWorld>();
    // The press stays with its button when the pointer slides off; only the second flag drops, and
    // it returns when the pointer does.
    bool over = world && world->raycastInterface(pointer_, Screen::width(), Screen::height()).button == b;
    b->setHeld(true, over);
}

// ---------- Input ----------

namespace {
const PointerInput* input() {
    // Without a current engine or a PointerInput the readers below fall back to zero, false or a
    // default Touch.
    Engine* e = Engine::current();
    return e ? e->findSystem<PointerInput>() : nullptr;
}
}  // namespace

int Input::touchCount() { return input() ? input()->touchCount() : 0; }
Touch Input::touch(int index) { return input() ? input()->touch(index) : Touch{}; }
Vec2 Input::pointerPosition() { return input() ? input()->pointerPosition() : Vec2{}; }
bool Input::pointerHeld() { return input() && input()->pointerHeld(); }
bool Input::isPointerOverInterface() { return input() && input()->pointerOverInterface(); }
bool Input::keyPressed(Key key) { return input() && input()->keyPressed(key); }
bool Input::takeKeyPress(Key key) {
    // Taking a press changes state, so this looks the system up itself instead of using the const
    // pointer from input().
    Engine* e = Engine::current();
    PointerInput* in = e ? e->findSystem<PointerInput>() : nullptr;
    return in && in->takeKeyPress(key);
}

}  // namespace vel
