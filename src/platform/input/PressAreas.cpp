/*
 * Gathers the areas by walking the sources a press can reach: the current overlay, then the
 * interface entries, then colliders and hit areas. Each source turns its shape into outlines in
 * screen pixels, and the box is derived from those outlines afterwards. A current overlay ends the
 * walk with its buttons alone, and a missing main camera ends it after the interface. World shapes
 * share one last step that looks for a pointer handler and drops the shape when there is none. The
 * list is built afresh on each call and holds plain pointers into the scene.
 */
#include "platform/input/PressAreas.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/input/HitArea.h"
#include "platform/input/PointerInput.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UIButton.h"
#include "platform/render/UIElement.h"

namespace vel {

namespace {

// The corners lie on the circle, so the outline runs slightly inside it: the middle of a side is
// at cos(pi/32), about 0.995 of the radius.
constexpr int kCircleSides = 32;

std::vector<Vec2> rectOutline(const ScreenRect& r) {
    return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
}

// Needs the outlines filled in first. The box starts inside out, so the first point sets all four
// limits; with no points x0 stays above x1 and the box is left at its default.
void fitBox(PressArea& a) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& o : a.outlines)
        for (Vec2 p : o) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    a.box = x0 <= x1 ? ScreenRect{x0, y0, x1 - x0, y1 - y0} : ScreenRect{};
}

// The behaviour that would take a press on `o`: its own, else its nearest ancestor's.
const Behaviour* taker(GameObject* o, GameObject** owner) {
    // Starting at `o` itself lets its own behaviour win over an ancestor's, and on one object the
    // first fitting component wins. `owner` is written only when a behaviour is found.
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->handlesPointer() && b->isActiveAndEnabled()) {
                *owner = o;
                return b;
            }
    return nullptr;
}

}  // namespace

std::vector<PressArea> pressAreas(Engine& engine, int width, int height) {
    std::vector<PressArea> out;
    // An overlay takes every press: nothing under it is a press area while it is up.
    if (auto view = currentOverlay(width, height)) {
        for (const auto& b : view->buttons) {
            PressArea a;
            a.kind = PressArea::Kind::Overlay;
            a.outlines = {rectOutline(b.rect)};
            a.label = b.label;
            fitBox(a);
            out.push_back(std::move(a));
        }
        return out;
    }
    if (RenderWorld* world = engine.findSystem<RenderWorld>()) {
        std::vector<RenderWorld::UIEntry> entries;
        world->collectInterface(width, height, entries);
        for (const auto& e : entries) {
            if (!e.element->raycastTarget || !e.element->isActiveAndEnabled()) continue;
            UIButton* button = nullptr;
            // Climbs from the drawn element to the nearest active button, passing over inactive
            // ones. The canvas test comes after the button test, so a button on the canvas object
            // itself still counts but nothing above it does.
            for (GameObject* o = &e.element->gameObject(); o && !button; o = o->parent()) {
                if (auto* b = o->getComponent<UIButton>(); b && b->isActiveAndEnabled()) button = b;
                if (o->getComponent<Canvas>()) break;
            }
            if (!button) continue;  // a picture that only covers what lies under it
            PressArea a;
            a.kind = PressArea::Kind::Interface;
            a.outlines = {rectOutline(RenderWorld::pressRect(e))};
            a.source = &e.element->gameObject();
            a.target = &button->gameObject();
            fitBox(a);
            out.push_back(std::move(a));
        }
    }
    Camera* cam = Camera::main();
    // World shapes can't be placed on the screen without a camera; the interface areas found so
    // far are still returned.
    if (!cam) return out;
    auto toScreen = [&](Vec2 w) {
        Vec3 s = cam->worldToScreen({w.x, w.y, 0}, width, height);
        return Vec2{s.x, s.y};
    };
    // Takes the half-filled area by value and completes it. The depth comes from the object
    // carrying the shape, not from the ancestor that handles the press.
    auto world = [&](PressArea a, GameObject& source) {
        GameObject* owner = nullptr;
        const Behaviour* b = taker(&source, &owner);
        if (!b) return;
        a.source = &source;
        a.target = owner;
        a.drags = b->dragsWithPointer();
        a.z = source.transform().position().z;
        fitBox(a);
        out.push_back(std::move(a));
    };
    if (PhysicsWorld* physics = engine.findSystem<PhysicsWorld>()) {
        for (Collider2D* c : physics->colliders()) {
            // Shapes can be built for disabled colliders too, so inactive ones have to be turned
            // away here.
            if (!c->isActiveAndEnabled() || c->gameObject().destroying()) continue;
            PressArea a;
            a.kind = PressArea::Kind::Collider;
            a.margin = c->pressMargin();
            for (const ShapePiece& piece : c->worldPieces()) {
                std::vector<Vec2> o;
                if (piece.circle) {
                    for (int i = 0; i < kCircleSides; ++i) {
                        // One full turn in equal steps: i = 8 of 32 gives a quarter turn, the
                        // point straight above the centre.
                        float t = 6.2831853f * static_cast<float>(i) / kCircleSides;
                        o.push_back(toScreen({piece.center.x + piece.radius * std::cos(t),
                                              piece.center.y + piece.radius * std::sin(t)}));
                    }
                } else {
                    for (int i = 0; i < piece.count; ++i) o.push_back(toScreen(piece.points[static_cast<size_t>(i)]));
                }
                // Pieces stay separate outlines, so a long capsule gives three: two circles and a
                // box.
                a.outlines.push_back(std::move(o));
            }
            if (!a.outlines.empty()) world(std::move(a), c->gameObject());
        }
    }
    if (PointerInput* input = engine.findSystem<PointerInput>()) {
        for (HitArea* h : input->hitAreas()) {
            if (!h->live() || h->gameObject().destroying()) continue;
            PressArea a;
            a.kind = PressArea::Kind::HitArea;
            // A hit area is a margin by nature, while a collider is one only when marked.
            a.margin = true;
            std::vector<Vec2> o;
            for (Vec2 w : h->worldCorners()) o.push_back(toScreen(w));
            a.outlines.push_back(std::move(o));
            world(std::move(a), h->gameObject());
        }
    }
    return out;
}

}  // namespace vel
