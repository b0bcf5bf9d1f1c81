/*
 * Carries out script commands on a running engine, either acting as a player would or reading the
 * game's state, and answers each with a RunResult. A script ends at its first result that is not
 * ok. execute sends expectations to expect, handles engine, store and file commands itself and
 * leaves the rest to pointer, which passes interface clicks on to click. Commands that take time
 * advance the engine through runFrames, where a frame hook can end the run. pressed_ and
 * pointerPx_ carry a press from one command to the next, and Mark sets where later log, event and
 * sound checks begin.
 */
#include "app/Runner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>

#include "app/Dump.h"
#include "app/SolutionPlay.h"
#include "platform/Component.h"
#include "platform/DataError.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/StateFields.h"
#include "platform/device/Screenshot.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UIButton.h"
#include "platform/render/UIElement.h"
#include "platform/services/Services.h"

namespace app {
namespace {

// Puts a parent before its children and keeps siblings in order, so searches that take the first
// match prefer the object that comes earlier in the scene.
void preOrder(vel::GameObject& o, std::vector<vel::GameObject*>& out) {
    out.push_back(&o);
    for (auto& c : o.children()) preOrder(*c, out);
}

// The pointers hold only for the moment: a frame run afterwards may destroy objects, so callers
// collect the list anew.
std::vector<vel::GameObject*> allObjects(const vel::Engine& engine) {
    std::vector<vel::GameObject*> out;
    for (vel::GameObject* r : engine.roots()) preOrder(*r, out);
    return out;
}

// Active objects of `name` first, as a player would see them; else the first inactive one.
vel::GameObject* findPreferActive(const vel::Engine& engine, const std::string& name) {
    if (vel::GameObject* o = engine.find(name)) return o;
    return findAnyObject(engine, name);
}

// Where a finger presses an object: the centre of its first collider taking part in the simulation
// when that lies on the shape, else the object's position (its pivot may sit off the shape's middle).
vel::Vec2 pressPoint(const vel::GameObject& o) {
    vel::Vec2 position = o.transform().position().xy();
    for (vel::Collider2D* c : o.getComponents<vel::Collider2D>()) {
        if (!c->inSimulation()) continue;
        vel::Vec2 centre = c->bounds().center();
        // The centre of the bounds can lie off the shape, as with an L. The object's position is
        // used then if it is on the shape; if neither point is, the centre is taken after all.
        if (c->overlapPoint(centre) || !c->overlapPoint(position)) return centre;
        return position;
    }
    return position;
}

// Whether an object of that name (or at that path) is active in the hierarchy; nothing when none exists.
std::optional<bool> activeState(const vel::Engine& engine, const std::string& name) {
    // With several objects of one name, one that engine.find sees is enough to report active, even
    // if others are inactive.
    if (engine.find(name)) return true;
    vel::GameObject* any = findAnyObject(engine, name);
    if (!any) return std::nullopt;
    return any->activeInHierarchy();
}

// The first active object carrying a behaviour registered under `className`.
vel::GameObject* findByBehaviour(const vel::Engine& engine, const std::string& className) {
    for (vel::GameObject* o : allObjects(engine)) {
        if (!o->activeInHierarchy() || o->destroying()) continue;
        for (const auto& c : o->components())
            if (dynamic_cast<vel::Behaviour*>(c.get()) && c->typeInfo().name == className) return o;
    }
    return nullptr;
}

// The last line relies on a string being the one type left after int and float; std::get would
// throw on anything else.
ScriptValue fromPref(const vel::PrefValue& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    return std::get<std::string>(v);
}

// Values compare by type: ints exactly, floats within 1e-6, bools and strings exactly. A whole
// number written for a float field matches it as a float when `intForFloat` (shared fields have a
// fixed type, so "3" can only mean 3.0 there); prefs keep the written type, since a float stored
// where the game reads an int reads back as 0.
bool sameValue(const ScriptValue& want, const ScriptValue& seen, bool intForFloat) {
    if (intForFloat) {
        // This works one way only: a written 3 matches a field holding 3.0, while a written 3.0
        // does not match a field holding the int 3.
        if (auto* wi = std::get_if<int>(&want))
            if (auto* sf = std::get_if<float>(&seen)) return std::fabs(static_cast<double>(*sf) - *wi) <= 1e-6;
    }
    // index() tells the types apart, so an int 3 against a stored float 3.0 ends here when
    // intForFloat is off.
    if (want.index() != seen.index()) return false;
    if (auto* wf = std::get_if<float>(&want)) return std::fabs(static_cast<double>(*wf) - std::get<float>(seen)) <= 1e-6;
    return want == seen;
}

std::string knownFields() {
    std::string s;
    for (const auto& f : vel::StateFields::all()) s += (s.empty() ? "" : ", ") + f.name;
    return s.empty() ? "none are registered" : "known: " + s;
}

std::string describeEvent(const vel::AnalyticsEvent& e) {
    std::string s = e.name;
    for (const auto& [k, v] : e.fields) s += " " + k + " " + std::to_string(v);
    return s;
}

// Adds a plain s unless n is 1: "1 line", "3 lines" and also "0 lines".
std::string counted(size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// A float in its shortest exact form, as the dump writes it.
std::string formatNumber(float f) {
    // 32 characters are more than the shortest form of a float takes, so the error code of
    // to_chars is not looked at.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    return std::string(buf, end);
}

// A distance to three significant digits: how far off matters, not its last bit.
std::string formatDistance(float f) {
    char buf[32];
    // 0.0123456 becomes 0.0123. The text stays far below the buffer's size, so the returned length
    // is the length written.
    int n = std::snprintf(buf, sizeof buf, "%.3g", static_cast<double>(f));
    return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

vel::GameObject* findAnyObject(const vel::Engine& engine, const std::string& name) {
    std::vector<vel::GameObject*> all = allObjects(engine);
    // An object whose own name contains the slash wins over reading the text as a path.
    for (vel::GameObject* o : all)
        if (!o->destroying() && o->name == name) return o;
    size_t slash = name.find('/');
    if (slash == std::string::npos || slash == 0) return nullptr;
    // Splits at the first slash only: "A/B/C" looks for "B/C" below an object named A. A leading
    // slash leaves no head to look for and was turned down above.
    std::string head = name.substr(0, slash), rest = name.substr(slash + 1);
    for (vel::GameObject* o : all) {
        // Several objects may share the head's name; they are tried in scene order until one has
        // the rest of the path below it.
        if (o->destroying() || o->name != head) continue;
        if (vel::GameObject* f = o->find(rest); f && !f->destroying()) return f;
    }
    return nullptr;
}

Runner::Runner(vel::Engine& engine) : engine_(engine) {}

void Runner::runFrames(int frames) {
    // Without a hook nobody needs to look in between, so the engine runs the frames in one go.
    if (!frameHook_) {
        engine_.runFrames(frames);
        return;
    }
    // The hook is asked after each frame. Once it returns false, stopped_ stays set and later
    // calls here run no frames, so the commands that follow act on a game standing still.
    for (int i = 0; i < frames && !stopped_; ++i) {
        engine_.runFrames(1);
        stopped_ = !frameHook_();
    }
}

void Runner::runSeconds(double seconds) {
    // Rounds to the nearest whole frame, so a wait of less than half a frame runs none.
    runFrames(static_cast<int>(std::lround(seconds / static_cast<double>(vel::Engine::kHeadlessFrame))));
}

RunResult Runner::run(const std::vector<Command>& script) {
    for (const Command& c : script) {
        RunResult r;
        try {
            r = execute(c);
        } catch (const vel::DataError& e) {
            // A scene or template the command brought in is broken: name the line that did it.
            r = {RunStatus::BadInput, c.line, c.source, std::string("data error: ") + e.what()};
        }
        if (!r.ok()) return r;
    }
    return {};
}

RunResult Runner::execute(const Command& c) {
    auto bad = [&](const std::string& why) { return RunResult{RunStatus::BadInput, c.line, c.source, why}; };
    if (c.isExpectation()) {
        // expect leaves the line and source blank, so they are filled in here for a report to name
        // the command.
        RunResult r = expect(c);
        r.line = c.line;
        r.source = c.source;
        // held_ counts the expectations that were met; other commands do not add to it.
        if (r.ok()) ++held_;
        return r;
    }
    switch (c.op) {
        case Op::Wait:
            runSeconds(c.seconds);
            return {};
        case Op::Frames:
            runFrames(c.count);
            return {};
        case Op::Scene:
            // Looked up first, so that a misspelt name and a scene the engine refuses give
            // different messages.
            if (!engine_.loader().sceneExists(c.name)) return bad("no scene named \"" + c.name + "\"");
            if (!engine_.loadScene(c.name)) return bad("the scene \"" + c.name + "\" was refused");
            runFrames(1);
            return {};
        case Op::SetPref: {
            vel::PrefsStore& store = vel::Prefs::current();
            // The type written in the script picks the setter, so 3 is stored as an int and 3.0 as
            // a float.
            if (auto* i = std::get_if<int>(&c.value)) store.setInt(c.name, *i);
            else if (auto* f = std::get_if<float>(&c.value)) store.setFloat(c.name, *f);
            else store.setString(c.name, std::get<std::string>(c.value));
            // The entry is read back to learn whether the store took it. One that is absent, of
            // another type or of another value is reported as refused.
            auto it = store.entries().find(c.name);
            if (it == store.entries().end() || !sameValue(c.value, fromPref(it->second), false))
                return bad("the store refused " + describeValue(c.value) + " for \"" + c.name + "\"");
            return {};
        }
        case Op::SetState: {
            const vel::StateFields::Field* f = vel::StateFields::find(c.name);
            if (!f) return bad("no shared field named \"" + c.name + "\" (" + knownFields() + ")");
            if (!f->set(c.value))
                return bad("the field \"" + c.name + "\" holds " + describeValue(f->get()) + ", the script gives " +
                           describeValue(c.value));
            return {};
        }
        case Op::Network: {
            // Only the local service has a switch for its network; with a different one the
            // command cannot be carried out.
            auto* ads = dynamic_cast<vel::LocalAds*>(&vel::Services::ads());
            if (!ads) return bad("the advertising service in use is not the local one: it has no network to switch");
            // A count of 1 switches the network on, other values switch it off.
            ads->setOnline(c.count == 1);
            return {};
        }
        case Op::Mark:
            // The log mark is moved every time. The event and sound marks keep their old value
            // when the service or device in use records nothing.
            logMark_ = vel::Log::written();
            if (const auto* events = recordedEvents()) eventMark_ = events->size();
            if (auto sounds = playedSounds()) soundMark_ = sounds->size();
            return {};
        case Op::Dump: {
            std::string error;
            if (!writeDump(c.name, &error)) return bad(error);
            return {};
        }
        case Op::Solve: {
            // playSolution works through this same runner, where a press still held would make its
            // own presses fail.
            if (pressed_) return bad("the pointer is still pressed: release it first");
            // Scripts number solutions from 1, while playSolution takes an index from 0: solution
            // 1 is passed as 0.
            RunResult r = playSolution(engine_, *this, c.count - 1);
            r.line = c.line;
            r.source = c.source;
            return r;
        }
        case Op::Screenshot: {
            std::string error;
            if (!vel::saveScreenshot(engine_, c.name, vel::Screen::width(), vel::Screen::height(), &error))
                return bad(error.empty() ? "cannot write the screenshot " + c.name : error);
            return {};
        }
        // pointer in turn rejects an operation it does not know, so nothing passes silently.
        default:
            return pointer(c);
    }
}

// Where a world point shows, in the window pixels PointerInput takes (origin top-left).
std::optional<vel::Vec2> Runner::windowPoint(vel::Vec2 world) const {
    vel::Camera* camera = vel::Camera::main();
    if (!camera) return std::nullopt;
    vel::Vec3 s = camera->worldToScreen({world.x, world.y, 0});
    // The camera measures y from the bottom: in a window 600 pixels high, a y of 450 becomes 150
    // from the top.
    return vel::Vec2{s.x, static_cast<float>(vel::Screen::height()) - s.y};
}

RunResult Runner::pointer(const Command& c) {
    auto bad = [&](const std::string& why) { return RunResult{RunStatus::BadInput, c.line, c.source, why}; };
    auto fail = [&](const std::string& seen) { return RunResult{RunStatus::Failed, c.line, c.source, seen}; };
    vel::PointerInput& input = engine_.system<vel::PointerInput>();
    // The edges count as on the screen, so an x equal to the width still passes.
    auto onScreen = [](vel::Vec2 px) {
        return px.x >= 0 && px.y >= 0 && px.x <= static_cast<float>(vel::Screen::width()) &&
               px.y <= static_cast<float>(vel::Screen::height());
    };
    // A world point to press at: through the main camera, and on the screen as a player's finger is.
    auto aim = [&](vel::Vec2 world, vel::Vec2& px) -> std::optional<RunResult> {
        // An empty result from aim means success with px set. A scene without a camera is
        // BadInput, while a point off the screen is Failed, since the game's state decides that.
        std::optional<vel::Vec2> p = windowPoint(world);
        if (!p) return bad("the scene has no active camera to aim through");
        if (!onScreen(*p))
            return fail("the world point " + formatNumber(world.x) + " " + formatNumber(world.y) +
                        " is off the screen (pixel " + formatNumber(p->x) + " " + formatNumber(p->y) + ")");
        px = *p;
        return std::nullopt;
    };
    auto down = [&](vel::Vec2 px) {
        // The frame that follows lets the game handle the press before the next command looks at
        // it. pointerPx_ remembers where the finger is, for the release.
        input.pointerDown(kTouchId, px);
        pointerPx_ = px;
        pressed_ = true;
        runFrames(1);
    };
    auto up = [&] {
        // Releases at the last position the pointer was moved to, as Op::Release brings no point
        // of its own.
        input.pointerUp(kTouchId, pointerPx_);
        pressed_ = false;
        runFrames(1);
    };
    auto target = [&](vel::Vec2& world) -> std::optional<RunResult> {
        // The object's name is tried before the class name of a behaviour, and both searches want
        // an active object.
        vel::GameObject* o = engine_.find(c.name);
        if (!o) o = findByBehaviour(engine_, c.name);
        if (!o) return fail("no active object named \"" + c.name + "\" and none carrying a behaviour of that name");
        world = pressPoint(*o);
        return std::nullopt;
    };

    // Move and Release are left out, since they carry on a press that is already down; Touches and
    // Key do not use this finger.
    if (pressed_ && (c.op == Op::Press || c.op == Op::Tap || c.op == Op::Drag || c.op == Op::Click))
        return bad("the pointer is still pressed: release it first");
    switch (c.op) {
        case Op::Press:
        case Op::Move: {
            vel::Vec2 px;
            if (auto r = aim({c.x, c.y}, px)) return *r;
            if (c.op == Op::Press) {
                down(px);
            } else {
                // Moving needs no press before it, and pressed_ stays as it was.
                input.pointerMove(kTouchId, px);
                pointerPx_ = px;
                runFrames(1);
            }
            return {};
        }
        case Op::Release:
            if (!pressed_) return bad("release without a press");
            up();
            return {};
        case Op::Tap:
        case Op::Drag: {
            vel::Vec2 from, px;
            if (auto r = target(from)) return *r;
            if (auto r = aim(from, px)) return *r;
            vel::Vec2 endPx;
            // The end is aimed at before the finger goes down, so a drag to a point off the screen
            // fails without leaving a press behind.
            if (c.op == Op::Drag)
                if (auto r = aim({c.x, c.y}, endPx)) return *r;
            down(px);
            if (c.op == Op::Drag) {
                for (int i = 1; i <= kDragFrames; ++i) {
                    // Moves in a straight line at even speed, one step per frame. i starts at 1
                    // because the press frame already stood at the start; the last step has t = 1
                    // and reaches the end.
                    float t = static_cast<float>(i) / kDragFrames;
                    pointerPx_ = px + (endPx - px) * t;
                    input.pointerMove(kTouchId, pointerPx_);
                    runFrames(1);
                }
            }
            up();
            return {};
        }
        case Op::Click:
            return click(c);
        case Op::Touches:
            // No frame is run here, so the extra fingers first count in the frames of a later
            // command.
            input.setExtraTouches(c.count);
            return {};
        case Op::Key:
            // A name other than "Escape" is taken as the Back key.
            input.keyDown(c.name == "Escape" ? vel::Key::Escape : vel::Key::Back);
            runFrames(1);
            return {};
        default:
            return bad("not a pointer command");
    }
}

RunResult Runner::click(const Command& c) {
    auto fail = [&](const std::string& seen) { return RunResult{RunStatus::Failed, c.line, c.source, seen}; };
    vel::PointerInput& input = engine_.system<vel::PointerInput>();
    const int w = vel::Screen::width(), h = vel::Screen::height();
    // Interface rectangles have y pointing up, the pointer input wants it from the top, hence the
    // flip. pressed_ is not set, because the release follows within the same command.
    auto press = [&](vel::Vec2 yUp) {
        pointerPx_ = {yUp.x, static_cast<float>(h) - yUp.y};
        input.pointerDown(kTouchId, pointerPx_);
        runFrames(1);
    };
    auto releaseHere = [&] {
        input.pointerUp(kTouchId, pointerPx_);
        runFrames(1);
    };

    // A dialog or leaderboard covers everything: only its own buttons, by label, can be clicked.
    if (auto view = vel::currentOverlay(w, h)) {
        std::string labels;
        for (const auto& b : view->buttons) {
            // The first button with this label is taken, and the labels passed on the way are
            // gathered for the failure message.
            if (b.label == c.name) {
                press(b.rect.center());
                releaseHere();
                return {};
            }
            labels += (labels.empty() ? "" : ", ") + ("\"" + b.label + "\"");
        }
        return fail("an overlay covers the screen; its buttons are " + (labels.empty() ? "none" : labels));
    }

    vel::UIButton* button = nullptr;
    // The first pass goes through the whole scene by object name, and only if it finds nothing
    // does the second look for the operation a button is bound to. A name therefore wins over an
    // operation, wherever the objects stand.
    for (bool byOperation : {false, true}) {
        for (vel::GameObject* o : allObjects(engine_)) {
            if (!o->activeInHierarchy() || o->destroying()) continue;
            for (vel::UIButton* b : o->getComponents<vel::UIButton>()) {
                bool match = byOperation ? b->operation.value == c.name : o->name == c.name;
                // A matching button that is disabled is passed over, so a later one of the same
                // name can still be found.
                if (match && b->isActiveAndEnabled()) button = b;
                if (button) break;
            }
            if (button) break;
        }
        if (button) break;
    }
    if (!button) return fail("no active interface button named or bound to \"" + c.name + "\"");

    std::vector<vel::RenderWorld::UIEntry> entries;
    // Without a render world the list stays empty, and the click fails below for want of an
    // element.
    if (vel::RenderWorld* world = engine_.findSystem<vel::RenderWorld>()) world->collectInterface(w, h, entries);
    const vel::RenderWorld::UIEntry* entry = nullptr;
    // There is no break, so the last entry wins if the object has more than one.
    for (const auto& e : entries)
        if (&e.element->gameObject() == &button->gameObject()) entry = &e;
    if (!entry) return fail("the button \"" + button->gameObject().name + "\" has no interface element on the screen");

    // The frame run by the press may destroy the button, as when it leads to another scene. The
    // reference can tell that afterwards, which a plain pointer could not.
    vel::ObjectRef held(&button->gameObject());
    press(entry->rect.center());
    // The press goes where a finger there would land; a button covered by another takes nothing.
    vel::UIButton* after = held ? held.get()->getComponent<vel::UIButton>() : nullptr;
    // Has to be read before the release, while the button still counts as held. A button whose
    // object is gone is taken to have acted on the press.
    bool took = !held || (after && after->held());
    releaseHere();
    if (!took) return fail("the press at the centre of \"" + c.name + "\" landed on something else");
    return {};
}

RunResult Runner::expect(const Command& c) {
    auto fail = [&](const std::string& seen) { return RunResult{RunStatus::Failed, 0, "", seen}; };
    auto bad = [&](const std::string& why) { return RunResult{RunStatus::BadInput, 0, "", why}; };
    switch (c.op) {
        case Op::ExpectScene:
            if (engine_.activeSceneName() == c.name) return {};
            return fail("the scene is \"" + engine_.activeSceneName() + "\"");
        case Op::ExpectPref: {
            const vel::PrefsStore& store = vel::Prefs::current();
            auto it = store.entries().find(c.name);
            if (it == store.entries().end()) return fail("no key \"" + c.name + "\" is stored");
            ScriptValue seen = fromPref(it->second);
            // Strict about the type, unlike the shared fields below: an expected 3 does not match
            // a stored 3.0.
            if (sameValue(c.value, seen, false)) return {};
            return fail(describeValue(seen));
        }
        case Op::ExpectState: {
            const vel::StateFields::Field* f = vel::StateFields::find(c.name);
            // An unknown field is a mistake in the script and so BadInput, whereas a key absent
            // from the prefs is a Failed expectation, as the game may or may not have stored it.
            if (!f) return bad("no shared field named \"" + c.name + "\" (" + knownFields() + ")");
            ScriptValue seen = f->get();
            if (sameValue(c.value, seen, true)) return {};
            return fail(describeValue(seen));
        }
        case Op::ExpectExists:
            if (findAnyObject(engine_, c.name)) return {};
            return fail("no object named \"" + c.name + "\", active or not");
        case Op::ExpectMissing: {
            // Inactive objects count as existing here, so hiding an object is not enough to meet
            // this expectation.
            vel::GameObject* o = findAnyObject(engine_, c.name);
            if (!o) return {};
            return fail(std::string("it exists (") + (o->activeInHierarchy() ? "active" : "inactive") + ")");
        }
        case Op::ExpectActive:
        case Op::ExpectInactive: {
            std::optional<bool> active = activeState(engine_, c.name);
            // An object that does not exist fails both forms; it does not pass as inactive.
            if (!active) return fail("no object named \"" + c.name + "\"");
            if (*active == (c.op == Op::ExpectActive)) return {};
            return fail(*active ? "it is active" : "it is inactive");
        }
        case Op::ExpectPosition: {
            vel::GameObject* o = findPreferActive(engine_, c.name);
            if (!o) return fail("no object named \"" + c.name + "\"");
            vel::Vec3 p = o->transform().position();
            // Only x and y are compared, depth is ignored, and a distance equal to the tolerance
            // still passes.
            float dx = p.x - c.x, dy = p.y - c.y;
            if (std::sqrt(dx * dx + dy * dy) <= c.tolerance) return {};
            return fail("it is at " + formatNumber(p.x) + " " + formatNumber(p.y) + ", " +
                        formatDistance(std::sqrt(dx * dx + dy * dy)) + " away");
        }
        case Op::ExpectAngle: {
            vel::GameObject* o = findPreferActive(engine_, c.name);
            if (!o) return fail("no object named \"" + c.name + "\"");
            // The world angle reads 0 to 360: -30 and 330 are the same tilt.
            float a = o->transform().eulerZ();
            // remainder gives the shortest turn with its sign: 350 against 10 is 340 apart, which
            // becomes -20 and so 20 off. A plain difference would fail tilts on either side of 0.
            float off = std::fabs(std::remainder(a - c.x, 360.0f));
            if (off <= c.tolerance) return {};
            return fail("it stands at " + formatNumber(a) + " degrees, " + formatNumber(off) + " off");
        }
        case Op::ExpectLog: {
            const auto& lines = vel::Log::lines();
            // The mark counts every line written; lines before firstKept() are gone.
            const size_t first = vel::Log::firstKept();
            // Turns the mark into an index among the kept lines: a mark of 1200 with 1000 lines
            // gone starts at 200. If the marked line itself is gone, the search starts at the
            // oldest kept one.
            size_t from = std::min(logMark_ > first ? logMark_ - first : 0, lines.size());
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i].text.find(c.name) != std::string::npos) return {};
            std::string seen = counted(lines.size() - from, "line") + " since the mark";
            // Reports at most the last five lines and none from before the mark: with 12 kept
            // lines and from at 3, it starts at 7 and says "the last ones".
            size_t shown = std::max(from, lines.size() >= 5 ? lines.size() - 5 : 0);
            if (shown < lines.size()) seen += shown > from ? ", the last ones:" : ":";
            for (size_t i = shown; i < lines.size(); ++i) seen += "\n    " + lines[i].text;
            return fail(seen);
        }
        case Op::ExpectEvent: {
            const auto* events = recordedEvents();
            if (!events) return bad("the analytics service keeps no events to check");
            // Keeps the start within the list should it now be shorter than when the mark was set.
            size_t from = std::min(eventMark_, events->size());
            for (size_t i = from; i < events->size(); ++i) {
                const vel::AnalyticsEvent& e = (*events)[i];
                if (e.name != c.name) continue;
                // The wanted fields must all be there with equal values, in any order, and the
                // event may carry others. An expectation without fields is met by the name alone.
                bool all = true;
                for (const EventField& want : c.fields) {
                    bool found = false;
                    for (const auto& [k, v] : e.fields) found = found || (k == want.name && v == want.value);
                    all = all && found;
                }
                if (all) return {};
            }
            std::string seen = counted(events->size() - from, "event") + " since the mark";
            if (events->size() > from) seen += ":";
            // Shows the first ten events after the mark; the count before them tells whether there
            // were more.
            for (size_t i = from; i < events->size() && i < from + 10; ++i) seen += "\n    " + describeEvent((*events)[i]);
            return fail(seen);
        }
        case Op::ExpectSound: {
            auto sounds = playedSounds();
            if (!sounds) return bad("the audio device in use does not record what it plays");
            size_t from = std::min(soundMark_, sounds->size());
            // The clip's name must match exactly, unlike the log check, which accepts a part of
            // the line.
            for (size_t i = from; i < sounds->size(); ++i)
                if ((*sounds)[i].clip == c.name) return {};
            std::string seen = counted(sounds->size() - from, "one-shot") + " since the mark";
            if (sounds->size() > from) seen += ":";
            for (size_t i = from; i < sounds->size() && i < from + 10; ++i) seen += " " + (*sounds)[i].clip;
            return fail(seen);
        }
        case Op::ExpectOverlay:
            return expectOverlay(c);
        default:
            return bad("not an expectation");
    }
}

RunResult Runner::expectOverlay(const Command& c) const {
    auto fail = [&](const std::string& seen) { return RunResult{RunStatus::Failed, 0, "", seen}; };
    std::optional<vel::OverlayView> view = vel::currentOverlay(vel::Screen::width(), vel::Screen::height());
    // "none" is met only here: with an overlay up it equals no kind and fails further down.
    if (!view) return c.name == "none" ? RunResult{} : fail("no overlay is up");
    const char* kind = view->kind == vel::OverlayView::Kind::Dialog    ? "dialog"
                       : view->kind == vel::OverlayView::Kind::Video   ? "video"
                                                                       : "leaderboard";
    // Everything the overlay writes on the screen, to look the text up in and to report.
    std::vector<std::string> texts = {view->title, view->body, view->badgeText, view->timeText};
    for (const auto& b : view->buttons) texts.push_back(b.label);
    std::string shown;
    for (const std::string& t : texts)
        if (!t.empty()) shown += (shown.empty() ? "" : ", ") + ("\"" + t + "\"");
    const std::string seen = std::string("the overlay is a ") + kind + (shown.empty() ? "" : " showing " + shown);
    if (c.name != kind) return fail(seen);
    // std::get needs the command's value to hold a string, even when the script gives no text to
    // look for.
    const std::string& text = std::get<std::string>(c.value);
    // An empty text asks for the kind of overlay only. Otherwise it is enough that one of the
    // texts contains it.
    if (text.empty()) return {};
    for (const std::string& t : texts)
        if (t.find(text) != std::string::npos) return {};
    return fail(seen);
}

std::string Runner::dumpJson() const { return app::dumpJson(engine_); }

bool Runner::writeDump(const std::filesystem::path& file, std::string* error) const {
    std::string text = dumpJson();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    // Closing by hand writes out what is still buffered, so a failure then shows in the stream's
    // state below. Left to the destructor, it would go unnoticed.
    if (out) out.close();
    if (!out) {
        if (error) *error = "cannot write the dump to " + file.string();
        return false;
    }
    return true;
}

}  // namespace app
