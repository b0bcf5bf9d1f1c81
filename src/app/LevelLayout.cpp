/*
 * Measures a level on each screen shape and reports what the player could not see or reach there.
 * look loads the level in an engine of its own and copies the world boxes of the view, the panel,
 * the shelf and the items into a Seen of plain values, which outlives that engine. checkLayout
 * compares the boxes, and note merges a problem that recurs on several shapes into one Finding,
 * later one line of text. Screen size, preferences and services are shared by the whole process,
 * so look sets them before it builds its engine, and checkLayout puts the caller's screen back at
 * the end.
 */
#include "app/LevelLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/Runner.h"
#include "core/LevelManager.h"
#include "game/Registration.h"
#include "level/LevelSolution.h"
#include "level/TargetObject.h"
#include "parts/Part.h"
#include "platform/DataError.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/input/Screen.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/Services.h"

namespace app {

using core::LevelManager;
using vel::Vec2;

namespace {

// A touch thinner than this is a shared edge, not an overlap.
constexpr float kSlack = 1e-3f;

// Starts inside out, so the first add sets both corners and an untouched box reads as empty. A
// single point is not empty, since its min equals its max.
struct Box {
    Vec2 min{INFINITY, INFINITY};
    Vec2 max{-INFINITY, -INFINITY};
    bool empty() const { return min.x > max.x; }
    void add(Vec2 lo, Vec2 hi) {
        min = {std::min(min.x, lo.x), std::min(min.y, lo.y)};
        max = {std::max(max.x, hi.x), std::max(max.y, hi.y)};
    }
    void add(const Box& b) {
        if (!b.empty()) add(b.min, b.max);
    }
    // The shared width and the shared height must both exceed kSlack: x ranges 0 .. 2 and 1.9995
    // .. 3 share 0.0005 and only touch. An empty box overlaps nothing, so a level without a panel
    // or shelf gets no problem about it.
    bool overlaps(const Box& o) const {
        return !empty() && !o.empty() && std::min(max.x, o.max.x) - std::max(min.x, o.min.x) > kSlack &&
               std::min(max.y, o.max.y) - std::max(min.y, o.min.y) > kSlack;
    }
    // Against an empty view this is false for any real box, so a level without a main camera has
    // every item reported as outside the view.
    bool insideX(const Box& o) const { return min.x >= o.min.x - kSlack && max.x <= o.max.x + kSlack; }
    bool insideY(const Box& o) const { return min.y >= o.min.y - kSlack && max.y <= o.max.y + kSlack; }
    bool spansX(const Box& o) const { return min.x <= o.min.x && max.x >= o.max.x; }
};

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

std::string span(const Box& b) {
    return "x " + num(b.min.x) + " .. " + num(b.max.x) + ", y " + num(b.min.y) + " .. " + num(b.max.y);
}

// Goes up to the root first, so the names read from the root down to the object.
std::string pathOf(const vel::GameObject& o) {
    return o.parent() ? pathOf(*o.parent()) + "/" + o.name : o.name;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    out += s;
    out += '"';
    return out;
}

Box colliderBox(const vel::Collider2D& c) {
    vel::Bounds2D b = c.bounds();
    Box out;
    out.add(b.min, b.max);
    return out;
}

// Stays empty without a visible sprite, which bodyBox takes as the sign to fall back to the
// position.
Box pictureBox(const vel::GameObject& o) {
    Box out;
    if (auto* r = o.getComponent<vel::SpriteRenderer>(); r && r->visible()) {
        vel::Bounds b = r->bounds();
        out.add(b.min().xy(), b.max().xy());
    }
    return out;
}

// What an object occupies: its colliders in play, or else its picture, or else its position.
Box bodyBox(const vel::GameObject& o) {
    Box out;
    for (vel::Collider2D* c : o.getComponents<vel::Collider2D>())
        if (c->enabled()) out.add(colliderBox(*c));
    // An object whose colliders are all disabled is measured by its picture; each fallback runs
    // only while the box is still empty.
    if (out.empty()) out = pictureBox(o);
    if (out.empty()) {
        // A bare position gives a box without size: it can lie outside the view, but it never
        // overlaps the panel or the shelf, because overlaps asks for more than kSlack.
        Vec2 p = o.transform().position().xy();
        out.add(p, p);
    }
    return out;
}

// Everything drawn by an object and its active children: the panel's dock and buttons, the shelf.
void addPictures(const vel::GameObject& o, Box& into) {
    // An inactive object hides everything below it, so its children are not visited either.
    if (!o.activeInHierarchy()) return;
    into.add(pictureBox(o));
    for (auto& c : o.children()) addPictures(*c, into);
}

// Does not ask whether an object is active, unlike addPictures and collectLayer13, so parts on
// inactive objects are found too.
void collectParts(vel::GameObject& o, std::vector<parts::Part*>& out) {
    if (auto* p = o.getComponent<parts::Part>()) out.push_back(p);
    for (auto& c : o.children()) collectParts(*c, out);
}

// The layer is tested object by object: a child on layer 13 counts even when its parent is on
// another layer.
void collectLayer13(vel::GameObject& o, std::vector<vel::Collider2D*>& out) {
    if (!o.activeInHierarchy()) return;
    if (o.layer == 13)
        for (vel::Collider2D* c : o.getComponents<vel::Collider2D>())
            if (c->enabled()) out.push_back(c);
    for (auto& c : o.children()) collectLayer13(*c, out);
}

// The shelf part a placement takes: its slot, or the first slot holding its template that no
// earlier placement of the same solution took (as the checker's `solve` picks it).
parts::Part* placedPart(const LevelManager& lm, const std::vector<parts::Part*>& all, const level::SolutionPlacement& pl,
                        std::vector<int>& taken) {
    int slot = pl.slot;
    if (slot < 0) {
        // With templates A, B, A on the shelf, a solution's first placement of A takes slot 0 and
        // its second takes slot 2, because `taken` already holds 0.
        for (int i = 0; i < std::min(lm.parts, 10) && slot < 0; ++i)
            if (lm.partTemplate(i).name == pl.part && std::find(taken.begin(), taken.end(), i) == taken.end()) slot = i;
    }
    // Guards the index into kSlotPositions below. A placement that gets null here adds no item to
    // check.
    if (slot < 0 || slot >= std::min(lm.parts, 10)) return nullptr;
    taken.push_back(slot);
    const std::string name = lm.partTemplate(slot).name + "(Clone)";
    // Two copies of one template share a name, so the slot's x tells them apart; boxShift is taken
    // off the part's shelf spot before comparing.
    const float x = LevelManager::kSlotPositions[static_cast<size_t>(slot)];
    for (parts::Part* p : all)
        if (p->isControlled() && p->gameObject().name == name && std::fabs(p->shelfSpot().x - p->boxShift - x) < 0.01f)
            return p;
    return nullptr;
}

// Where a shelf part would stand placed at `at`: its shape on the shelf, grown to its size in the
// level and mirrored as the placement flips it.
Box placedBox(const parts::Part& part, const level::SolutionPlacement& pl) {
    const vel::GameObject& o = part.gameObject();
    // The part is measured where it stands on the shelf, and only its offsets from the pivot are
    // carried over to the placement.
    Box shelf = bodyBox(o);
    const Vec2 from = o.transform().position().xy();
    // With scalePassive 0.5 and scaleActive 1, k is 2: a corner 0.3 right of the pivot on the
    // shelf ends up 0.6 right of pl.at. A passive scale of zero would divide by zero, so the size
    // is then kept.
    const float k = part.scalePassive != 0 ? part.scaleActive / part.scalePassive : 1;
    Vec2 lo = (shelf.min - from) * k, hi = (shelf.max - from) * k;
    if (pl.flipH) {  // mirrored about its pivot
        // The offsets swap sides as well as sign: -1 .. 3 becomes -3 .. 1. The new left edge is
        // worked out before hi.x is overwritten.
        const float left = -hi.x;
        hi.x = -lo.x;
        lo.x = left;
    }
    if (pl.flipV) {
        const float bottom = -hi.y;
        hi.y = -lo.y;
        lo.y = bottom;
    }
    Box out;
    out.add(pl.at + lo, pl.at + hi);
    return out;
}

struct Item {
    std::string what;  // "the coin \"Coin3(Clone)\""
    Box box;
    bool scenery = false;  // a layer-13 collider
};

// One problem of one object, kept once for all shapes. An empty shapes list marks a problem that
// does not depend on the screen, and its line then names no shape.
struct Finding {
    std::string what, problem, detail;  // detail: at the first shape it was found at
    std::vector<std::string> shapes;
};

struct Seen {
    Box view, panel, shelf;
    std::vector<Item> items;
};

// One shape: the level loaded in a world of its own, at rest behind its intro screen.
Seen look(const std::filesystem::path& data, const std::string& level, const ScreenShape& shape) {
    vel::PrefsStore store;
    vel::Prefs::use(&store);
    core::resetSharedState();
    vel::Log::clear();
    vel::Services::reset();
    vel::Services::install(std::make_unique<vel::DesktopLinks>(""));
    // The size and the insets must be in place before the scene loads, since level set-up places
    // the panel and the shelf by them.
    vel::Screen::setSize(shape.width, shape.height);
    vel::Screen::setSafeInsets(shape.covered);

    // Locals are destroyed in reverse order: the engine, then this, then the store. The engine
    // thus shuts down with its services and preferences still there, and Prefs lets go of the
    // store before the store dies. It also runs when loading throws.
    struct Restore {
        ~Restore() {
            vel::Services::reset();
            vel::Prefs::use(nullptr);
        }
    } restore;

    Seen seen;
    vel::Engine engine({data});
    game::startUp(engine);
    engine.loadSceneNow(level);
    engine.runFrames(1);  // every part has done its set-up

    if (vel::Camera* cam = vel::Camera::main()) {
        vel::WorldRect v = cam->safeView();  // what a notch covers is out of sight
        seen.view.add(v.min, v.max);
    }
    if (vel::GameObject* p = engine.find("Control Panel(Clone)")) addPictures(*p, seen.panel);
    if (vel::GameObject* s = engine.find("Parts Shelf(Clone)")) addPictures(*s, seen.shelf);

    std::vector<parts::Part*> all;
    for (vel::GameObject* r : engine.roots())
        if (!r->destroying()) collectParts(*r, all);
    // Controlled parts are left out here: those are the shelf's, and they are measured further
    // down, where the written solutions put them.
    for (parts::Part* p : all)
        if (!p->isControlled() && (p->targetPart || p->gameObject().getComponent<level::TargetObject>()))
            seen.items.push_back({"the target " + quoted(pathOf(p->gameObject())), bodyBox(p->gameObject())});
    for (vel::GameObject* g : engine.findAllWithTag("Goal")) {
        Box b = bodyBox(*g);
        // A basket's goal zone: the basket around it is what the player sees.
        if (g->parent() && g->parent()->getComponent<parts::Part>()) b.add(bodyBox(*g->parent()));
        // The same test picks the name, so a basket's problem is reported under the basket and not
        // under the zone inside it.
        vel::GameObject& named = g->parent() && g->parent()->getComponent<parts::Part>() ? *g->parent() : *g;
        seen.items.push_back({"the goal " + quoted(pathOf(named)), b});
    }
    for (const char* coin : {"Coin1(Clone)", "Coin2(Clone)", "Coin3(Clone)"})
        if (vel::GameObject* c = engine.find(coin)) seen.items.push_back({"the coin " + quoted(coin), bodyBox(*c)});

    vel::GameObject* lmObject = engine.find("Level Manager");
    LevelManager* lm = lmObject ? lmObject->getComponent<LevelManager>() : nullptr;
    // The manager's reference may be empty; the object is then looked up by its name.
    vel::GameObject* solution = LevelManager::solution.get();
    if (!solution) solution = findAnyObject(engine, "Solution");
    if (auto* written = solution ? solution->getComponent<level::LevelSolution>() : nullptr; written && lm) {
        for (size_t i = 0; i < written->solutions.size(); ++i) {
            // Each solution starts from a full shelf, so the taken slots are forgotten between
            // solutions.
            std::vector<int> taken;
            for (const level::SolutionPlacement& pl : written->solutions[i].placements)
                if (parts::Part* part = placedPart(*lm, all, pl, taken))
                    seen.items.push_back({"solution " + std::to_string(i + 1) + "'s " + pl.label() + " at " + num(pl.at.x) +
                                              " " + num(pl.at.y),
                                          placedBox(*part, pl)});
        }
    }

    std::vector<vel::Collider2D*> scenery;
    for (vel::GameObject* r : engine.roots())
        if (!r->destroying()) collectLayer13(*r, scenery);
    for (vel::Collider2D* c : scenery)
        seen.items.push_back({quoted(pathOf(c->gameObject())) + " (layer 13)", colliderBox(*c), true});
    return seen;
}

// Items are matched by their name and problem text. The detail of the first shape stays, and later
// shapes only add their names. A null shape stands for a problem that is the same on every screen,
// so a repeat of it adds nothing.
void note(std::vector<Finding>& found, const std::string& what, const std::string& problem, const std::string& detail,
          const char* shape) {
    for (Finding& f : found)
        if (f.what == what && f.problem == problem) {
            if (shape) f.shapes.push_back(shape);
            return;
        }
    found.push_back({what, problem, detail, {}});
    if (shape) found.back().shapes.push_back(shape);
}

}  // namespace

LayoutResult checkLayout(const std::filesystem::path& dataDir, const std::string& level) {
    LayoutResult result;
    // look changes the process-wide screen, so the caller's settings are saved before the first
    // shape.
    const int width = vel::Screen::width(), height = vel::Screen::height();
    const vel::SafeInsets covered = vel::Screen::safeInsets();
    std::vector<Finding> found;
    try {
        for (const ScreenShape& shape : kScreenShapes) {
            Seen seen = look(dataDir, level, shape);
            // Counts for this shape alone, also when the finding is already known from an earlier
            // one, so a shape passes only if it raised nothing itself.
            int shapeProblems = 0;
            auto shapeNote = [&](const Item& it, const std::string& problem, const std::string& detail) {
                note(found, it.what, problem, detail, shape.name);
                ++shapeProblems;
            };
            for (const Item& it : seen.items) {
                // A floor from -20 to 20 passes a view of -8 to 8 although both its ends are out
                // of sight. Its height gets no such allowance and must still fit.
                const bool inX = it.box.insideX(seen.view) || (it.scenery && it.box.spansX(seen.view));
                if (!inX || !it.box.insideY(seen.view))
                    shapeNote(it, "lies outside the view", "it spans " + span(it.box) + "; the view " + span(seen.view));
                if (it.box.overlaps(seen.panel))
                    shapeNote(it, "lies under the control panel", "it spans " + span(it.box) + "; the panel " + span(seen.panel));
                if (it.box.overlaps(seen.shelf))
                    shapeNote(it, "lies under the shelf", "it spans " + span(it.box) + "; the shelf " + span(seen.shelf));
                // Passes no shape and leaves shapeProblems alone: a level can pass every shape and
                // still have this problem in its result.
                if (it.scenery && it.box.min.y < parts::Part::kShelfEdgeY)
                    note(found, it.what, "reaches below the shelf edge y " + num(parts::Part::kShelfEdgeY),
                         "its bottom is at " + num(it.box.min.y) + ", so a part cannot be dragged home over it", nullptr);
            }
            if (shapeProblems == 0) ++result.shapesPassed;
        }
        result.loaded = true;
    } catch (const vel::DataError&) {
        // What earlier shapes found is kept and still reported below.
        result.loaded = false;
    }
    // Reached after a DataError as well, so a level that does not load leaves the caller's screen
    // as it was.
    vel::Screen::setSize(width, height);
    vel::Screen::setSafeInsets(covered);

    for (const Finding& f : found) {
        std::string shapes;
        // Joins the names as a sentence would: one as "4:3", three as "4:3, 16:9 and 21:9".
        for (size_t i = 0; i < f.shapes.size(); ++i)
            shapes += (i == 0 ? "" : i + 1 == f.shapes.size() ? " and " : ", ") + f.shapes[i];
        result.problems.push_back(f.what + " " + f.problem + (shapes.empty() ? "" : " at " + shapes) + " (" +
                                  f.detail + ")");
    }
    return result;
}

}  // namespace app
