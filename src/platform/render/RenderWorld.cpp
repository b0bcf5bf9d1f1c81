/*
 * Turns the registered sprites, labels, bursts and canvases into one flat list of draw items in
 * screen pixels, and finds the interface element under a point. buildDrawList() appends the world,
 * the interface, the overlay and the optional hit areas in that order, so later items cover
 * earlier ones. Components enter and leave through add() and remove(); the lists hold bare
 * pointers, so a component must be removed before it dies. Drawing and hit testing both start from
 * collectInterface(), which keeps presses in step with the picture. World and interface positions
 * run y up, draw items y down.
 */
#include "platform/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/SpriteLibrary.h"
#include "platform/input/PointerInput.h"
#include "platform/input/PressAreas.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/Overlay.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/UIButton.h"
#include "platform/render/UIElement.h"
#include "platform/render/VideoOverlay.h"

namespace vel {

namespace {
// Keeps the order of the remaining entries, which mainCamera() depends on when it falls back to
// the first camera. A pointer that is not in the list is ignored.
template <class T>
void eraseOne(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}

// Pressed buttons darken and shrink a little; buttons that cannot be used are greyed out.
constexpr Color kPressedTint{0.8f, 0.8f, 0.8f, 1};
constexpr float kPressedScale = 0.94f;
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.6f};
// A picture larger than this many screens is not rasterised (a camera zoomed onto a detail).
constexpr int kMaxRasterScreens = 4;

// Where a transform puts the local axes on screen, split into what the painter can draw.
struct Placement {
    float cx = 0, cy = 0;   // centre, pixels, y down
    float sx = 1, sy = 1;   // scale of the local axes, pixels per world unit (after ppu)
    float angle = 0;        // clockwise degrees on screen
    bool mirrored = false;  // the transform mirrors (one negative scale)
};

// Sends the local origin and the two unit axes through the transform and reads position, scale and
// turn off the results. With the camera at (0, 0), 100 pixels per unit and an 800 x 600 screen, an
// object at (1, 2) lands at cx 500, cy 100.
Placement place(const Transform& t, const Camera& cam, int width, int height, float ppu) {
    Vec3 o = t.transformPoint({0, 0, 0});
    Vec3 ax = t.transformPoint({1, 0, 0}) - o;
    Vec3 ay = t.transformPoint({0, 1, 0}) - o;
    Placement p;
    Vec3 c = cam.transform().position();
    p.cx = (o.x - c.x) * ppu + width * 0.5f;
    p.cy = height * 0.5f - (o.y - c.y) * ppu;
    float det = ax.x * ay.y - ax.y * ay.x;
    if (det < 0) {
        // A mirror is drawn as a horizontal flip of the picture, turned by what is left.
        p.mirrored = true;
        // Turning the x axis round leaves a plain rotation. Scale (-2, 3) becomes a flip at angle
        // 0; scale (2, -3) becomes a flip turned by 180 degrees, which is the same as a vertical
        // flip.
        ax = ax * -1.0f;
    }
    float len = std::sqrt(ax.x * ax.x + ax.y * ax.y);
    p.sx = len * ppu;
    // The area the axes span divided by the length of x is the extent at right angles to x, so any
    // skew is dropped. A collapsed x axis gives 0 instead of a division by zero.
    p.sy = len > 0 ? std::fabs(det) / len * ppu : 0;
    float deg = len > 0 ? std::atan2(ax.y, ax.x) * kRadToDeg : 0;
    // Rounding noise in the angle is snapped to exactly 0, because spriteItem() takes its
    // whole-pixel path only for that value.
    if (std::fabs(deg) < 1e-3f) deg = 0;
    p.angle = deg == 0 ? 0 : -deg;
    return p;
}

// Builds a sprite item centred on (cx, cy), in pixels with y down. The raster size is at least 1 x
// 1, however small w and h are.
DrawItem spriteItem(const std::string& name, float cx, float cy, float w, float h, float angle) {
    DrawItem it;
    it.kind = DrawItem::Kind::Sprite;
    it.name = name;
    it.rasterW = std::max(1, static_cast<int>(std::lround(w)));
    it.rasterH = std::max(1, static_cast<int>(std::lround(h)));
    it.angle = angle;
    if (angle == 0) {
        // Unturned pictures land on whole pixels at their raster size: no resampling, so sharp.
        it.w = static_cast<float>(it.rasterW);
        it.h = static_cast<float>(it.rasterH);
        // The corner is rounded, not the centre: cx 100 with w 33.4 gives a raster width of 33 and
        // x = round(83.5) = 84.
        it.x = std::round(cx - it.w * 0.5f);
        it.y = std::round(cy - it.h * 0.5f);
    } else {
        // A turned picture is resampled anyway, so it keeps its exact size and place and moves
        // without jumping from pixel to pixel.
        it.w = w;
        it.h = h;
        it.x = cx - w * 0.5f;
        it.y = cy - h * 0.5f;
    }
    return it;
}

// Tests the circle around the rectangle, which holds it at any angle, so no angle is needed. It
// may keep an item just past a corner but never drops a visible one.
bool offScreen(float cx, float cy, float w, float h, int width, int height) {
    float r = 0.5f * std::sqrt(w * w + h * h);
    return cx + r < 0 || cx - r > width || cy + r < 0 || cy - r > height;
}

// A scale about a point composed onto a map p -> o + s * p (per axis).
struct Map {
    float ox = 0, oy = 0, sx = 1, sy = 1;
    Vec2 apply(Vec2 p) const { return {ox + sx * p.x, oy + sy * p.y}; }
    // Moves the offset so that the pivot stays where the old map put it. With o = 0, s = 2, pivot
    // 10 and k = 0.5 the new map is 10 + 1 * p, and the pivot still lands on 20.
    Map scaledAbout(Vec2 pivot, float kx, float ky) const {
        return {ox + sx * pivot.x * (1 - kx), oy + sy * pivot.y * (1 - ky), sx * kx, sy * ky};
    }
};

// Walks the tree depth first and appends parents before children, so children are drawn on top.
// Layout stays in unscaled canvas units while the map carries the scale to pixels; an object
// without a UIElement hands its parent's rectangle, map and tint on unchanged. An inactive object
// drops its whole subtree.
void collectUI(const GameObject& obj, const LayoutRect& parent, const Map& map, Color tint, bool isRoot,
               std::vector<RenderWorld::UIEntry>& out) {
    if (!obj.activeInHierarchy()) return;
    LayoutRect rect = parent;
    Map m = map;
    Color t = tint;
    if (UIElement* e = obj.getComponent<UIElement>()) {
        rect = e->layout(parent);
        float kx = 1, ky = 1;
        // The root's own local scale is ignored: the canvas scale is already in the map that
        // collectInterface() passes in.
        if (!isRoot) {
            Vec3 s = obj.transform().localScale();
            kx = s.x;
            ky = s.y;
        }
        if (UIButton* b = obj.getComponent<UIButton>(); b && b->isActiveAndEnabled()) {
            // The pressed scale and tint go into m and t, so a button's label and icon shrink and
            // darken together with it.
            if (b->showsPressed()) {
                kx *= kPressedScale;
                ky *= kPressedScale;
                t = t * kPressedTint;
            } else if (!b->interactable) {
                t = t * kDisabledTint;
            }
        }
        Vec2 pivot{rect.x + e->pivot.x * rect.w, rect.y + e->pivot.y * rect.h};
        m = map.scaledAbout(pivot, kx, ky);
        Vec2 a = m.apply({rect.x, rect.y});
        Vec2 b = m.apply({rect.x + rect.w, rect.y + rect.h});
        // A negative scale swaps the corners, so the rectangle is put in order here and the
        // mirroring is passed on separately as flipX and flipY.
        ScreenRect sr{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        // All the UIElements of one object share the rectangle laid out above. An element's own
        // colour tints that element alone; children inherit only t.
        for (auto& c : obj.components())
            if (auto* el = dynamic_cast<UIElement*>(c.get()))
                out.push_back({el, sr, t * el->color, std::fabs(m.sy), m.sx < 0, m.sy < 0});
    }
    for (auto& ch : obj.children()) {
        if (ch->getComponent<Canvas>()) continue;  // a canvas inside a canvas is drawn as its own root
        collectUI(*ch, rect, m, t, false, out);
    }
}
}  // namespace

RenderWorld::RenderWorld(Engine& engine) : engine_(engine), library_(engine.system<SpriteLibrary>()) {}

void RenderWorld::add(Camera* c) { cameras_.push_back(c); }
void RenderWorld::remove(Camera* c) { eraseOne(cameras_, c); }
void RenderWorld::add(SpriteRenderer* s) {
    // The counter is shared by sprites, labels, canvases and bursts and only goes up, so a
    // component that is attached again takes a new number and is drawn over those it ties with.
    s->sequence_ = ++sequence_;
    sprites_.push_back(s);
}
void RenderWorld::remove(SpriteRenderer* s) { eraseOne(sprites_, s); }
void RenderWorld::add(TextLabel* t) {
    t->sequence_ = ++sequence_;
    labels_.push_back(t);
}
void RenderWorld::remove(TextLabel* t) { eraseOne(labels_, t); }
void RenderWorld::add(Canvas* c) {
    c->sequence_ = ++sequence_;
    canvases_.push_back(c);
}
void RenderWorld::remove(Canvas* c) { eraseOne(canvases_, c); }
void RenderWorld::add(ParticleBurst* p) {
    p->sequence_ = ++sequence_;
    bursts_.push_back(p);
}
void RenderWorld::remove(ParticleBurst* p) { eraseOne(bursts_, p); }

// The first usable camera tagged MainCamera wins, then the first usable one in order of
// registration. Returns null when there is none, which callers have to handle.
Camera* RenderWorld::mainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : cameras_) {
        if (!c->isActiveAndEnabled() || c->gameObject().destroying()) continue;
        if (c->gameObject().tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

void RenderWorld::collectInterface(int width, int height, std::vector<UIEntry>& out) const {
    std::vector<Canvas*> order;
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        bool nested = false;
        for (GameObject* p = c->gameObject().parent(); p && !nested; p = p->parent()) nested = p->getComponent<Canvas>();
        if (!nested) order.push_back(c);
    }
    // Lower canvases come first and so are drawn beneath; on equal sortingOrder the one registered
    // later ends up on top.
    std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->sequence() < b->sequence();
    });
    for (Canvas* c : order) {
        float k = c->scaleFor(width, height);
        // Layout works in canvas units and the map brings them back to pixels: a 1920 x 1080
        // screen with k = 1.5 is laid out as 1280 x 720.
        LayoutRect whole{0, 0, width / k, height / k};
        collectUI(c->gameObject(), whole, Map{0, 0, k, k}, Color{}, true, out);
    }
}

// Grows the drawn rectangle about its centre to the button's hitSize and never shrinks it. A 40
// pixel wide rectangle at x = 100 with a hit width of 60 pixels becomes x = 90, w = 60. Elements
// whose own object has no button keep their rectangle.
ScreenRect RenderWorld::pressRect(const UIEntry& entry) {
    ScreenRect r = entry.rect;
    const UIButton* b = entry.element->gameObject().getComponent<UIButton>();
    if (!b) return r;
    float w = b->hitSize.x * entry.unit, h = b->hitSize.y * entry.unit;
    if (w > r.w) r = {r.x - (w - r.w) * 0.5f, r.y, w, r.h};
    if (h > r.h) r = {r.x, r.y - (h - r.h) * 0.5f, r.w, h};
    return r;
}

RenderWorld::InterfaceHit RenderWorld::raycastInterface(Vec2 p, int width, int height) const {
    std::vector<UIEntry> entries;
    collectInterface(width, height, entries);
    // Entries are in drawing order, so going backwards meets the topmost element first. The first
    // raycast target under the point ends the search, even if it belongs to no button, and so
    // blocks what lies beneath it.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        UIElement* e = it->element;
        if (!e->raycastTarget || !e->isActiveAndEnabled() || !pressRect(*it).contains(p)) continue;
        InterfaceHit hit;
        hit.element = e;
        // A press on a label or icon counts for the nearest enabled button above it, looking no
        // further than the canvas. A button that is not interactable is still returned, so the
        // caller has to check that.
        for (GameObject* o = &e->gameObject(); o; o = o->parent()) {
            if (UIButton* b = o->getComponent<UIButton>(); b && b->isActiveAndEnabled()) {
                hit.button = b;
                break;
            }
            if (o->getComponent<Canvas>()) break;
        }
        return hit;
    }
    return {};
}

void RenderWorld::buildDrawList(int width, int height, DrawList& out) const {
    out.width = width;
    out.height = height;
    out.items.clear();
    Camera* cam = mainCamera();
    out.background = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    // The rewarded video covers the whole screen: nothing under it needs drawing.
    std::optional<OverlayView> overlay = currentOverlay(width, height);
    if (!overlay || overlay->kind != OverlayView::Kind::Video) {
        // buildWorld() dereferences the main camera, so this check must stay. Without a camera the
        // interface is still drawn, over black.
        if (cam) buildWorld(width, height, out);
        buildInterface(width, height, out);
    }
    if (overlay) buildOverlay(*overlay, width, height, out);
    if (showHitAreas_) buildHitAreas(width, height, out);
}

void RenderWorld::buildHitAreas(int width, int height, DrawList& out) const {
    // The line thickens with the picture: 4 pixels at a height of 1080, never under 2.
    const float line = std::max(2.0f, height / 270.0f);
    // Takes points with y up and appends a filled polygon with its outline on top.
    auto poly = [&](const std::vector<Vec2>& upPoints, Color fill, Color edge) {
        std::vector<Vec2> down;
        down.reserve(upPoints.size());
        for (Vec2 p : upPoints) down.push_back({p.x, height - p.y});
        DrawItem f;
        f.kind = DrawItem::Kind::Polygon;
        f.points = down;
        f.color = fill;
        out.items.push_back(f);
        DrawItem o;
        o.kind = DrawItem::Kind::Outline;
        o.points = std::move(down);
        o.color = edge;
        o.lineWidth = line;
        out.items.push_back(std::move(o));
    };
    // What a notch or rounded corners cover, so the picture shows what lies clear of them.
    SafeInsets in = Screen::safeInsets();
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    // The insets are in Screen's pixels, while the picture may be built at another size. A 1080
    // wide screen drawn 540 wide gives sx = 0.5, so a left inset of 60 covers 30 pixels.
    const float sx = W / Screen::width(), sy = H / Screen::height();
    const Color covered{0.17f, 0.14f, 0.25f, 0.6f}, coveredEdge{0.17f, 0.14f, 0.25f, 0.9f};
    if (in.left) poly({{0, 0}, {in.left * sx, 0}, {in.left * sx, H}, {0, H}}, covered, coveredEdge);
    if (in.right) poly({{W - in.right * sx, 0}, {W, 0}, {W, H}, {W - in.right * sx, H}}, covered, coveredEdge);
    if (in.bottom) poly({{0, 0}, {W, 0}, {W, in.bottom * sy}, {0, in.bottom * sy}}, covered, coveredEdge);
    if (in.top) poly({{0, H - in.top * sy}, {W, H - in.top * sy}, {W, H}, {0, H}}, covered, coveredEdge);

    // Colours none of the game's pictures use: buttons magenta (their grown margins paler), what a
    // press drags orange, interface buttons cyan, the services' overlay buttons violet. The world's
    // areas go back to front, as presses see them.
    const Color magenta{0.93f, 0.16f, 0.62f, 1}, orange{1.0f, 0.5f, 0.05f, 1}, cyan{0.05f, 0.85f, 0.95f, 1},
        violet{0.55f, 0.25f, 0.95f, 1};
    auto with = [](Color c, float a) { return Color{c.r, c.g, c.b, a}; };
    std::vector<PressArea> areas = pressAreas(engine_, width, height);
    // Grown margins go first so that the areas proper are drawn over them, then interface, then
    // overlay. Within the two world ranks the larger z goes first; interface and overlay areas
    // compare as equal, and the stable sort leaves them in the order pressAreas() gave.
    std::stable_sort(areas.begin(), areas.end(), [](const PressArea& a, const PressArea& b) {
        auto rank = [](const PressArea& p) {
            switch (p.kind) {
                case PressArea::Kind::HitArea:
                case PressArea::Kind::Collider: return p.margin ? 0 : 1;
                case PressArea::Kind::Interface: return 2;
                case PressArea::Kind::Overlay: return 3;
            }
            return 0;
        };
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return rank(a) < 2 && a.z > b.z;
    });
    for (const PressArea& a : areas) {
        // The kind is tested before drags, so orange marks world areas only.
        Color c = a.kind == PressArea::Kind::Interface ? cyan
                  : a.kind == PressArea::Kind::Overlay ? violet
                  : a.drags                            ? orange
                                                       : magenta;
        bool margin = a.margin;
        for (const auto& o : a.outlines) poly(o, with(c, margin ? 0.16f : 0.3f), with(c, margin ? 0.7f : 1.0f));
    }
}

// Gathers sprites, burst pieces and labels with their sort keys, then sorts them together so that
// the three kinds can overlap in any order. Needs a main camera.
void RenderWorld::buildWorld(int width, int height, DrawList& out) const {
    Camera& cam = *mainCamera();
    float ppu = cam.pixelsPerUnit(height);
    struct Keyed {
        float z;
        int order;
        uint64_t seq;
        DrawItem item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(sprites_.size() + labels_.size());
    SpriteLibrary& library = library_;
    // On a 1920 x 1080 screen this is 7680 pixels.
    const float maxPx = static_cast<float>(kMaxRasterScreens * std::max(width, height));
    for (SpriteRenderer* s : sprites_) {
        if (!s->visible()) continue;
        Vec2 size = library.size(s->sprite.name);
        if (size.x <= 0 || size.y <= 0) continue;
        const Transform& t = s->transform();
        Placement p = place(t, cam, width, height, ppu);
        float w = size.x * p.sx, h = size.y * p.sy;
        if (w < 0.5f || h < 0.5f || w > maxPx || h > maxPx) continue;
        if (offScreen(p.cx, p.cy, w, h, width, height)) continue;
        DrawItem it = spriteItem(s->sprite.name, p.cx, p.cy, w, h, p.angle);
        // Two mirrorings cancel out: a sprite with flipX on a mirrored transform shows the picture
        // as drawn.
        it.flipX = s->flipX != p.mirrored;
        it.flipY = s->flipY;
        it.color = s->color;
        keyed.push_back({t.position().z, s->sortingOrder, s->sequence(), std::move(it)});
    }
    // A burst's pieces are drawn as sprites, upright pictures turned and scaled about their centres,
    // all at the burst object's z and sorting order.
    std::vector<ParticleBurst::Shown> pieces;
    const Vec3 c = cam.transform().position();
    for (ParticleBurst* b : bursts_) {
        if (!b->isActiveAndEnabled()) continue;
        pieces.clear();
        b->shown(pieces);
        float z = b->transform().position().z;
        for (const ParticleBurst::Shown& s : pieces) {
            // The sprite is null when the burst has no sprites, and pieces that have faded out
            // fully cost no draw item.
            if (!s.sprite || s.sprite->empty() || s.color.a <= 0) continue;
            Vec2 size = library.size(s.sprite->name);
            float w = size.x * s.scale * ppu, h = size.y * s.scale * ppu;
            if (w < 0.5f || h < 0.5f || w > maxPx || h > maxPx) continue;
            float cx = (s.position.x - c.x) * ppu + width * 0.5f, cy = height * 0.5f - (s.position.y - c.y) * ppu;
            if (offScreen(cx, cy, w, h, width, height)) continue;
            float a = std::fmod(s.angle, 360.0f);
            // Spin carries the angle past full turns, so it is brought back within one and
            // negated, since items turn clockwise: 725 becomes -5. Nearly 0 becomes exactly 0 for
            // the whole-pixel path.
            DrawItem it = spriteItem(s.sprite->name, cx, cy, w, h, std::fabs(a) < 1e-3f ? 0 : -a);
            it.color = s.color;
            keyed.push_back({z, b->sortingOrder, b->sequence(), std::move(it)});
        }
    }
    for (TextLabel* l : labels_) {
        if (!l->visible()) continue;
        const Transform& t = l->transform();
        Placement p = place(t, cam, width, height, ppu);
        // The font size is in world units and follows the transform's y scale only.
        float px = l->fontSize * p.sy;
        if (px < 1 || px > maxPx) continue;
        DrawItem it;
        it.kind = DrawItem::Kind::Text;
        it.name = l->shownText();
        it.fontPx = px;
        it.align = l->alignment;
        it.x = p.cx;
        // Centres the line's height on the transform. No width is measured here, so labels skip
        // the offScreen() test.
        it.y = p.cy - px * 0.5f;
        it.w = 0;
        it.h = px;
        it.angle = p.angle;
        it.color = l->color;
        keyed.push_back({t.position().z, l->sortingOrder, l->sequence(), std::move(it)});
    }
    // Depth outranks sortingOrder: an item at z 5 with order 10 is drawn before, and so beneath,
    // one at z 0 with order 0. The sort must be stable because the pieces of one burst share all
    // three keys and have to keep the order they were flung in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.z != b.z) return a.z > b.z;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    for (auto& k : keyed) out.items.push_back(std::move(k.item));
}

// Keeps the order of collectInterface(), which is already the drawing order. Elements that are
// neither UIImage nor UIText add nothing themselves.
void RenderWorld::buildInterface(int width, int height, DrawList& out) const {
    std::vector<UIEntry> entries;
    collectInterface(width, height, entries);
    SpriteLibrary& library = library_;
    for (const UIEntry& e : entries) {
        // A fully transparent element is skipped here, yet raycastInterface() can still hit it.
        if (!e.element->isActiveAndEnabled() || e.tint.a <= 0) continue;
        ScreenRect r = e.rect;
        if (r.w < 0.5f || r.h < 0.5f) continue;
        float top = height - (r.y + r.h);  // y down from here on
        if (auto* img = dynamic_cast<UIImage*>(e.element)) {
            const SpriteRef& s = img->shownSprite();
            if (s.empty()) continue;
            float w = r.w, h = r.h, cx = r.x + r.w * 0.5f, cy = top + r.h * 0.5f;
            if (img->preserveAspect) {
                Vec2 n = library.size(s.name);
                if (n.x > 0 && n.y > 0) {
                    // The smaller ratio makes the whole picture fit: 200 x 100 in a 100 x 100
                    // rectangle gives k = 0.5, so 100 x 50 about the same centre.
                    float k = std::min(r.w / n.x, r.h / n.y);
                    w = n.x * k;
                    h = n.y * k;
                }
            }
            if (offScreen(cx, cy, w, h, width, height)) continue;
            DrawItem it = spriteItem(s.name, cx, cy, w, h, 0);
            it.flipX = e.flipX;
            it.flipY = e.flipY;
            it.color = e.tint;
            out.items.push_back(std::move(it));
        } else if (auto* txt = dynamic_cast<UIText*>(e.element)) {
            if (txt->text.empty()) continue;
            DrawItem it;
            it.kind = DrawItem::Kind::Text;
            it.name = txt->shownText();
            // The font size is in canvas units; unit is the vertical scale gathered on the way
            // down, so text follows scaled parents and pressed buttons.
            it.fontPx = txt->fontSize * e.unit;
            if (it.fontPx < 1) continue;
            it.align = txt->alignment;
            it.x = r.x;
            it.y = top;
            it.w = r.w;
            it.h = r.h;
            it.color = e.tint;
            out.items.push_back(std::move(it));
        }
    }
}

// Draws from back to front: the video picture or a dimmed screen, then the panel, title, rows,
// body and buttons. The view's rectangles have y up, and box() turns them over.
void RenderWorld::buildOverlay(const OverlayView& shown, int width, int height, DrawList& out) const {
    const OverlayView* view = &shown;
    const PointerInput* input = engine_.findSystem<PointerInput>();
    // 0 stands for no button held, so button ids have to differ from 0.
    int pressed = input ? input->pressedOverlayButton() : 0;
    auto box = [&](const ScreenRect& r, DrawItem::Kind kind) {
        DrawItem it;
        it.kind = kind;
        it.x = r.x;
        it.y = height - (r.y + r.h);
        it.w = r.w;
        it.h = r.h;
        it.unit = view->unit;
        return it;
    };
    // An empty string adds no item, so callers pass optional texts without checking. Sizes are in
    // the overlay's reference units and become pixels through unit.
    auto text = [&](const ScreenRect& r, const std::string& s, float refPx, Color c, TextAlign a) {
        if (s.empty()) return;
        DrawItem it = box(r, DrawItem::Kind::Text);
        it.name = s;
        it.fontPx = refPx * view->unit;
        it.color = c;
        it.align = a;
        out.items.push_back(std::move(it));
    };
    const Color ink{0.169f, 0.137f, 0.251f, 1};
    const Color white{1, 1, 1, 1};

    if (view->kind == OverlayView::Kind::Video) {
        buildVideoPicture(*view, library_, width, height, out);
    } else {
        DrawItem dim = box({0, 0, static_cast<float>(width), static_cast<float>(height)}, DrawItem::Kind::Fill);
        dim.color = {0.169f, 0.137f, 0.251f, 0.55f};
        out.items.push_back(dim);
    }
    const bool onPanel = view->panel.w > 0;
    if (onPanel) {
        DrawItem panel = box(view->panel, DrawItem::Kind::Shape);
        panel.shape = ShapeStyle::Panel;
        out.items.push_back(panel);
    }
    text(view->titleRect, view->title, 60, white, TextAlign::Center);  // on the panel's blue band
    float u = view->unit;
    // Columns: the rank on its badge at the left, the name after it, the score at the right end.
    auto columns = [&](const ScreenRect& r, const OverlayView::Row& row, float px, Color c) {
        text({r.x + 20 * u, r.y, 110 * u, r.h}, row.rank, px, c, TextAlign::Center);
        text({r.x + 170 * u, r.y, 300 * u, r.h}, row.name, px, c, TextAlign::Left);
        // The score's box ends 40 units short of the row's right end.
        text({r.x + r.w - 340 * u, r.y, 300 * u, r.h}, row.score, px, c, TextAlign::Right);
    };
    if (!view->header.rank.empty()) columns(view->headerRect, view->header, 34, {0.612f, 0.58f, 0.541f, 1});
    for (size_t i = 0; i < view->rows.size(); ++i) {
        ScreenRect rr = view->rowsRect;
        // With y up, later rows are further down, 16 units apart: with rows 100 units high, row 2
        // sits 232 units below row 0.
        rr.y -= static_cast<float>(i) * (rr.h + 16 * u);
        DrawItem row = box(rr, DrawItem::Kind::Shape);
        row.shape = ShapeStyle::Row;
        out.items.push_back(row);
        DrawItem badge = box({rr.x + 26 * u, rr.y + (rr.h - 92 * u) * 0.5f, 98 * u, 98 * u}, DrawItem::Kind::Shape);
        badge.shape = ShapeStyle::RankBadge;
        out.items.push_back(badge);
        columns(rr, view->rows[i], 56, ink);
    }
    text(view->bodyRect, view->body, 44, onPanel ? ink : white, TextAlign::Center);
    for (const auto& b : view->buttons) {
        // A button with an icon is drawn as the picture alone; its label and tone are not used.
        if (!b.icon.empty()) {
            // A round picture button, darker and a little smaller while held, as interface buttons are.
            float k = pressed == b.id ? kPressedScale : 1.0f;
            DrawItem it = spriteItem(b.icon, b.rect.x + b.rect.w * 0.5f, height - (b.rect.y + b.rect.h * 0.5f),
                                     b.rect.w * k, b.rect.h * k, 0);
            if (pressed == b.id) it.color = kPressedTint;
            out.items.push_back(it);
            continue;
        }
        DrawItem it = box(b.rect, DrawItem::Kind::Shape);
        it.shape = b.tone == OverlayView::Tone::Go     ? ShapeStyle::ButtonGo
                   : b.tone == OverlayView::Tone::Stop ? ShapeStyle::ButtonRed
                                                               : ShapeStyle::ButtonBlue;
        it.pressed = pressed == b.id;
        out.items.push_back(it);
        ScreenRect label = b.rect;
        // With y up, adding moves the label upwards.
        label.y += 6 * view->unit;  // the button's base shadow sits under the face
        text(label, b.label, 50, white, TextAlign::Center);
    }
}

}  // namespace vel
