/*
 * Feeds recorded presses into a live engine frame by frame and judges the run that results. The
 * Player walks the actions in order: it runs frames up to each one, queues its pointer events,
 * checks what took the press, and leaves a drag's resting place to be compared once the drop has
 * settled. Mismatches on the way become notes and do not stop the run; a closed window or a frozen
 * clock becomes the error, which does. The verdict is then read from RunWatch, which must be in
 * the engine before play begins. ReplayStage builds that engine in isolation, and the command adds
 * window, sound, pacing and picture around it.
 */
#include "app/ReplayPlay.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "app/AppFrame.h"
#include "app/Runner.h"
#include "app/RunWatch.h"
#include "app/Session.h"
#include "core/LevelManager.h"
#include "game/Registration.h"
#include "parts/Part.h"
#include "platform/DataError.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/audio/Audio.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/device/GameWindow.h"
#include "platform/device/Screenshot.h"
#include "platform/device/SdlAudio.h"
#include "platform/device/SdlContext.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UIButton.h"
#include "platform/render/UIElement.h"
#include "platform/services/Services.h"

namespace app {

namespace fs = std::filesystem;
using core::LevelManager;
using Kind = ReplayAction::Kind;
using vel::Vec2;

namespace {

// A replay whose game stops counting physics steps this long (time scale 0) can go no further.
constexpr int kStallFrames = 600;
// How long after the recorded clear a replay may still clear, in physics steps (30 s).
constexpr int kLateClearSteps = 1500;
// The clear screen shows its coins one after another; a picture of it waits for them.
constexpr int kSettleFrames = 180;

// Four significant digits, for messages only: 3.14159 reads "3.142". Values compared to the bit go
// through exactText instead.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", static_cast<double>(v));
    return buf;
}

std::string pointText(Vec2 p) { return num(p.x) + " " + num(p.y); }

// Every digit a float needs to come back as itself: two resting places a bit apart read apart.
std::string exactText(Vec2 p) {
    // to_chars writes no terminating zero, so the string is built from the range up to `end`. Two
    // floats in their shortest form and a space fit well within 64 bytes.
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, p.x).ptr;
    *end++ = ' ';
    end = std::to_chars(end, buf + sizeof buf, p.y).ptr;
    return std::string(buf, end);
}

// Names an action in notes and errors, counting from 1 where `index` counts from 0: index 2 may
// read: press 3 (drag "Plank", frame 120).
std::string label(size_t index, const ReplayAction& a) {
    std::string s = "press " + std::to_string(index + 1) + " (" + kindName(a.kind);
    if (!a.part.empty()) s += " \"" + a.part + "\"";
    if (!a.on.empty()) s += " on \"" + a.on + "\"";
    return s + ", frame " + std::to_string(a.frame) + ")";
}

// A released drag whose outcome is not known yet. The part is held by reference object, not by
// plain pointer, because it may be destroyed while the drop waits; judgeDrops then finds it empty.
// `action` points into the replay's own list, which must stay alive and unchanged while the Player
// runs.
struct PendingDrop {
    size_t index;
    vel::ObjectRef part;
    const ReplayAction* action;
};

class Player {
public:
    // Dereferences the RunWatch without a check: the caller makes sure that the engine has one, as
    // playReplay does.
    Player(vel::Engine& engine, Runner& runner, const Replay& replay, ReplayVerdict& verdict)
        : engine_(engine), runner_(runner), replay_(replay), v_(verdict),
          input_(engine.system<vel::PointerInput>()), watch_(*engine.findSystem<RunWatch>()) {}

    // Goes through the presses, then lets the machine run on to its clear. An error ends it at
    // once and leaves the drops still waiting unjudged, since the run they belong to was cut off.
    void play() {
        for (size_t i = 0; i < replay_.actions.size() && v_.error.empty(); ++i) {
            judgeDrops(false);
            act(i, replay_.actions[i]);
        }
        if (!v_.error.empty()) return;
        // The run to its clear: the recorded one, or 30 s past it.
        const int most = watch_.framesSinceSetUp() + (replay_.clear + kLateClearSteps) * 6 / 5 + kSettleFrames;
        // Two limits end the wait. The one in frames turns steps into frames at 50 steps and 60
        // frames a second: a recorded clear at step 500 allows (500 + 1500) * 6 / 5 + 180 = 2580
        // more frames. It also bounds the time between completion and clear, where the step limit
        // below no longer applies.
        while (!watch_.cleared() && watch_.started() && watch_.framesSinceSetUp() < most) {
            // Run steps count from the start press, as `clear` does, so the start step is taken
            // off before comparing.
            if (!watch_.completed() && watch_.stepsSinceSetUp() - watch_.startStep() > replay_.clear + kLateClearSteps) break;
            if (!frame()) break;
            judgeDrops(false);
        }
        if (!watch_.started()) note("the machine never started: no press of the start button took");
        // No more frames will come, so whatever still waits is judged as it stands.
        judgeDrops(true);
    }

private:
    // One frame; false once the window was closed or the game stopped its time for good.
    bool frame() {
        // A frame without a physics step is ordinary, as steps come at 50 a second and frames at
        // 60. What counts is an unbroken row of them: a single step sets the count back to 0, and
        // 600 in a row (10 s) end the replay.
        const int before = watch_.stepsSinceSetUp();
        runner_.runFrames(1);
        stalled_ = watch_.stepsSinceSetUp() == before ? stalled_ + 1 : 0;
        if (runner_.stopped()) {
            // The first error is kept: a later one would hide why the replay ended.
            if (v_.error.empty()) v_.error = "the window was closed before the replay ended";
            return false;
        }
        if (stalled_ >= kStallFrames) {
            if (v_.error.empty())
                v_.error = "the game's time stood still for " + std::to_string(kStallFrames / 60) + " s at step " +
                           std::to_string(before) + " (a screen froze it)";
            return false;
        }
        return true;
    }

    // The frames before `frame`, so that the next one to run is it.
    bool runUpTo(int frame) {
        // Stops one short of the target: for frame 15 it runs until 14 are done. When the run is
        // already past the target it runs nothing and still returns true, and act reports the
        // delay.
        while (watch_.framesSinceSetUp() + 1 < frame)
            if (!this->frame()) return false;
        return true;
    }

    // The recorded width decides for both sides: above 0, the action carries a screen size of its
    // own; otherwise the replay's size holds.
    bool sameScreen(const ReplayAction& a) const {
        const int w = a.screenWidth > 0 ? a.screenWidth : replay_.screenWidth;
        const int h = a.screenWidth > 0 ? a.screenHeight : replay_.screenHeight;
        return w == vel::Screen::width() && h == vel::Screen::height();
    }

    // A recorded pixel, for the screen as it is now: the same pixel on the same screen, else the same
    // world point through the camera.
    Vec2 aim(Vec2 px, const ReplayAction& a) const {
        // The pixel must be read with the size it was recorded at, and only the result placed on
        // the current screen; mixing the two sizes would aim at another world point.
        const int w = a.screenWidth > 0 ? a.screenWidth : replay_.screenWidth;
        const int h = a.screenWidth > 0 ? a.screenHeight : replay_.screenHeight;
        const int W = vel::Screen::width(), H = vel::Screen::height();
        vel::Camera* cam = vel::Camera::main();
        if (sameScreen(a) || !cam) return px;
        // Recorded pixels count down from the top, the camera's up from the bottom, so y is turned
        // over on the way in with the old height and on the way out with the new one. On a screen
        // 720 high, y = 100 becomes 620.
        vel::Vec3 world = cam->screenToWorld({px.x, static_cast<float>(h) - px.y, 0}, w, h);
        vel::Vec3 s = cam->worldToScreen(world, W, H);
        return {s.x, static_cast<float>(H) - s.y};
    }

    // On another screen the panel and the interface stand elsewhere in the world: a press on them
    // goes to where they are now (their middle), not to the world point of the recorded pixel.
    std::optional<Vec2> movedTarget(const ReplayAction& a) const {
        // No value means that the caller falls back on aim: on an unchanged screen, for presses on
        // parts, and when the panel, the camera or the button cannot be found.
        if (sameScreen(a)) return std::nullopt;
        const int W = vel::Screen::width(), H = vel::Screen::height();
        if (a.kind == Kind::Start || a.kind == Kind::Stop || a.kind == Kind::Press) {
            vel::GameObject* start = engine_.find("CPanel Start");
            vel::Camera* cam = vel::Camera::main();
            if (!start || !cam) return std::nullopt;
            vel::Vec3 s = cam->worldToScreen(start->transform().position());
            return Vec2{s.x, static_cast<float>(H) - s.y};
        }
        if (a.kind != Kind::Button) return std::nullopt;
        std::vector<vel::RenderWorld::UIEntry> entries;
        if (vel::RenderWorld* world = engine_.findSystem<vel::RenderWorld>()) world->collectInterface(W, H, entries);
        // The first entry of the recorded name that is active and is a button wins; a label or
        // picture of the same name is passed over. The rectangle's y counts up from the bottom,
        // hence the turn below.
        for (const auto& e : entries) {
            const vel::GameObject& o = e.element->gameObject();
            if (o.name == a.on && o.activeInHierarchy() && o.getComponent<vel::UIButton>()) {
                Vec2 c = e.rect.center();
                return Vec2{c.x, static_cast<float>(H) - c.y};
            }
        }
        return std::nullopt;
    }

    void note(const std::string& s) { v_.notes.push_back(s); }

    std::string nameOf(const vel::GameObject* o) const { return o ? "\"" + o->name + "\"" : std::string("nothing"); }

    // Every press goes down, is held and comes up at the frames and pixels recorded.
    void act(size_t i, const ReplayAction& a) {
        // When this fails, frame() has already set the error, so act can simply return; the same
        // holds for its other early returns.
        if (!runUpTo(a.frame)) return;
        // The next frame to run minus the one recorded: with 14 frames done and a press meant for
        // frame 12, it goes down at 15, 3 late. The press is still made, as later ones may depend
        // on it.
        const int late = watch_.framesSinceSetUp() + 1 - a.frame;
        if (late > 0) note(label(i, a) + ": " + std::to_string(late) + " frame" + (late == 1 ? "" : "s") + " late");
        // Looked up before the press goes in, as are the machine's state and the moved target: the
        // press itself may change what they would say.
        parts::Part* part = a.slot >= 0 ? slotPart(engine_, a.slot) : nullptr;
        const bool startedBefore = LevelManager::levelStarted;

        const std::optional<Vec2> moved = movedTarget(a);
        // A moved target serves the press, every hold and the release alike, so the finger stays
        // on the button all through. Otherwise each pixel is converted on its own.
        auto at = [&](Vec2 px) { return moved ? *moved : aim(px, a); };
        input_.pointerDown(Runner::kTouchId, at(a.press));
        // A press that came up in the frame it went down has both events queued before that one
        // frame runs; a frame between them would make it a longer press than the recorded one.
        if (a.up == a.frame) input_.pointerUp(Runner::kTouchId, at(a.release));
        if (!frame()) return;
        vel::GameObject* took = nullptr;
        // What the press landed on is known only after the frame has handled it. Should several
        // downs be listed, the last one counts.
        for (const auto& e : input_.pressesThisFrame())
            if (e.down) took = e.object.get();
        // A drop of this part still waiting for a physics step was judged by this press on it.
        if (took) judgeDrops(false, took);
        checkPress(i, a, part, took, startedBefore);
        // Its release went in with the press, so there is no path to follow and no drop to queue.
        if (a.up == a.frame) return;

        // The pointer is sent in every held frame, even when it stands still. The length of the
        // press comes from the path, not from `up`: pressed at frame 100 with holds of 5 and 3
        // frames, it comes up at frame 109.
        for (const ReplayHold& h : a.path) {
            for (int n = 0; n < h.frames; ++n) {
                // The recorded count includes the pointing finger, so 2 fingers mean 1 extra
                // touch. The extras are cleared before the release.
                input_.setExtraTouches(h.fingers - 1);
                input_.pointerMove(Runner::kTouchId, at(h.px));
                if (!frame()) return;
            }
        }
        input_.setExtraTouches(0);
        input_.pointerUp(Runner::kTouchId, at(a.release));
        if (!frame()) return;
        // Only queued here: the part may need a physics step after the release before its place is
        // decided. Without a part there is nothing to compare, and checkPress has already noted
        // the miss.
        if (a.kind == Kind::Drag && part) drops_.push_back({i, vel::ObjectRef(&part->gameObject()), &a});
    }

    // Whether the press went where it went in the recording.
    void checkPress(size_t i, const ReplayAction& a, parts::Part* part, vel::GameObject* took, bool startedBefore) {
        // Each case sets whether the press landed right and, in `want`, how the recording's target
        // is named in the note. A mismatch only adds a note, so the run goes on and may still end
        // in the recorded clear.
        std::string want;
        bool ok = true;
        switch (a.kind) {
            case Kind::Drag:
                // Landing on the part is not enough: the part must also have taken the touch, or
                // the drag that follows would move nothing.
                ok = part && took == &part->gameObject() && part->objectTouched;
                want = "its part, which took it";
                break;
            case Kind::Flip:
            case Kind::Shelf: {
                // The two buttons are looked for under the part itself, so the same button on
                // another part does not pass.
                vel::GameObject* b = part ? part->gameObject().find(a.kind == Kind::Flip ? "FlipButton" : "Back2shelfX") : nullptr;
                ok = b && took == b;
                want = a.kind == Kind::Flip ? "its flip button" : "its back-to-shelf button";
                break;
            }
            case Kind::Start:
            case Kind::Stop:
            case Kind::Press: {
                ok = took && took->name == "CPanel Start";
                want = "the start button";
                const bool now = LevelManager::levelStarted;
                // Start must leave the machine running and Stop standing, while a plain Press must
                // leave it as it was before the frame. This is checked only when the press hit the
                // start button; a miss gets the landing note instead.
                const bool expected = a.kind == Kind::Start ? true : a.kind == Kind::Stop ? false : startedBefore;
                if (ok && now != expected)
                    note(label(i, a) + ": the machine " + (now ? "runs" : "stands") + " after it; in the recording it " +
                         (expected ? "ran" : "stood"));
                break;
            }
            case Kind::Button:
            case Kind::Other:
                // An empty name records a press that landed on nothing, so hitting any object at
                // all is then a difference.
                ok = a.on.empty() ? took == nullptr : took && took->name == a.on;
                want = a.on.empty() ? "nothing" : "\"" + a.on + "\"";
                break;
        }
        // The pixel shown is the recorded one, even where the press was aimed elsewhere for
        // another screen size.
        if (!ok) note(label(i, a) + ": the press at pixel " + pointText(a.press) + " landed on " + nameOf(took) +
                      "; in the recording on " + want);
    }

    // A drop is judged by its part at the release or at the next physics step; then it is compared.
    void judgeDrops(bool all, const vel::GameObject* pressed = nullptr) {
        // Erasing while walking: erase hands back the next entry, and only an entry that has to
        // wait moves the iterator on by itself.
        for (auto it = drops_.begin(); it != drops_.end();) {
            auto* part = it->part ? it->part.get()->getComponent<parts::Part>() : nullptr;
            // Three ways to be ready: at the end everything is; after a press, just the part it
            // landed on, since its new drag would soon overwrite the old resting place; otherwise
            // a part neither held nor waiting for its drop to be decided.
            const bool judged = all || (pressed ? it->part.get() == pressed : !(part && (part->objectTouched || part->dropPending())));
            if (part && !judged) {
                ++it;
                continue;
            }
            const ReplayAction& a = *it->action;
            // A destroyed part is reported without waiting for a judgement. Next come the two
            // mismatches between shelf and table, then the place itself; a part back on the shelf
            // in both runs gives no note.
            if (!part) {
                note(label(it->index, a) + ": the part was destroyed");
            } else if (a.home && part->isUsed()) {
                note(label(it->index, a) + ": it stayed at " + pointText(part->restingPlace()) +
                     "; in the recording it went back to the shelf");
            } else if (!a.home && !part->isUsed()) {
                note(label(it->index, a) + ": it went back to the shelf; in the recording it came to rest at " + pointText(a.at));
            } else if (const Vec2 rest = part->restingPlace(); !a.home && std::memcmp(&a.at, &rest, sizeof rest) != 0) {
                // The places were compared bit by bit, not by value, because a tiny offset can
                // grow into another run. Even 0 and -0 differ that way, so a note may give a
                // distance of 0; the exact digits beside it show why.
                Vec2 d = rest - a.at;
                note(label(it->index, a) + ": it came to rest at " + exactText(rest) + ", " + num(d.length()) +
                     " from the recording's " + exactText(a.at));
            }
            it = drops_.erase(it);
        }
    }

    vel::Engine& engine_;
    Runner& runner_;
    const Replay& replay_;
    ReplayVerdict& v_;
    vel::PointerInput& input_;
    RunWatch& watch_;
    std::vector<PendingDrop> drops_;
    int stalled_ = 0;
};

// What must hold before a replay can be played on the level loaded: each slot it uses holds its part.
std::string fits(const vel::Engine& engine, const Replay& replay) {
    // Stops at the first slot that does not match, as the rest would only follow from the same
    // changed level. Actions without a slot (-1), such as start presses, fit any level.
    for (size_t i = 0; i < replay.actions.size(); ++i) {
        const ReplayAction& a = replay.actions[i];
        if (a.slot < 0) continue;
        std::string holds = slotTemplateName(engine, a.slot);
        if (holds != a.part)
            return label(i, a) + ": slot " + std::to_string(a.slot) + " of level " + replay.level + " holds " +
                   (holds.empty() ? std::string("no part") : "\"" + holds + "\"") + ", the replay moves \"" + a.part + "\"";
    }
    return "";
}

std::string outcome(int clear, int coins, uint64_t hash) {
    return "cleared at step " + std::to_string(clear) + " of the run with " + std::to_string(coins) + " coin" +
           (coins == 1 ? "" : "s") + ", hash " + hashText(hash);
}

}  // namespace

// Notes do not count: a press that landed elsewhere but still led to the same clear passes. The
// trace is not compared either; it serves to find where a failed run parted.
bool ReplayVerdict::same(const Replay& r) const {
    return error.empty() && completed && cleared && clear == r.clear && coins == r.coins && hash == r.hash;
}

// Entry i of the trace belongs to run step (i + 1) * kTraceEvery, so with the hash taken every 10
// steps a difference at i = 2 gives step 30. Only entries both runs have are compared, as the run
// that cleared sooner has fewer.
int ReplayVerdict::firstDifference(const Replay& r) const {
    const size_t common = std::min(trace.size(), r.trace.size());
    for (size_t i = 0; i < common; ++i)
        if (trace[i] != r.trace[i]) return RunWatch::kTraceEvery * static_cast<int>(i + 1);
    // With equal traces but no completion, the recorded clear is the first step known to differ.
    // With two different clears it is the earlier one, where one run had completed and the other
    // had not.
    if (!completed) return r.clear;
    if (clear != r.clear) return std::min(clear, r.clear);
    return hash != r.hash ? clear : -1;
}

// Expects a level just set up and not yet run, since frames are counted from the set-up. The
// watch's results are copied even after an error, so the verdict then holds how far the run came.
ReplayVerdict playReplay(vel::Engine& engine, Runner& runner, const Replay& replay) {
    ReplayVerdict v;
    RunWatch* watch = engine.findSystem<RunWatch>();
    if (!watch || !watch->inLevel()) {
        v.error = "the scene \"" + engine.activeSceneName() + "\" is not a level";
        return v;
    }
    v.error = fits(engine, replay);
    if (!v.error.empty()) return v;
    Player(engine, runner, replay, v).play();
    v.completed = watch->completed();
    v.cleared = watch->cleared();
    v.clear = watch->completionStep();
    v.coins = watch->coinsAtClear();
    v.hash = watch->completionHash();
    v.trace = watch->trace();
    return v;
}

std::string describeVerdict(const Replay& r, const ReplayVerdict& v) {
    std::string s;
    const std::string recorded = outcome(r.clear, r.coins, r.hash);
    if (v.same(r)) {
        s = "level " + r.level + ": the recorded clear: " + recorded;
    } else {
        s = "level " + r.level + ": NOT the recorded clear: ";
        if (!v.error.empty())
            s += "it could not be played on (" + v.error + ")";
        else if (v.cleared)
            s += "it " + outcome(v.clear, v.coins, v.hash);
        else if (v.completed)
            s += "it completed at step " + std::to_string(v.clear) + " of the run, but the clear never came";
        else
            s += "no clear within " + std::to_string(kLateClearSteps / 50) + " s of the recorded one";
        s += "; the recording " + recorded;
        // After an error the run was cut short, so a step of first difference would mislead and is
        // left out.
        int at = v.error.empty() ? v.firstDifference(r) : -1;
        // Also names the last traced step before the difference, to narrow the search: with a hash
        // every 10 steps, 37 gives (37 - 1) / 10 * 10 = 30, and 30 gives 20. At step 10 there is
        // no earlier one to name.
        if (at > 0)
            s += ". The poses first differ at step " + std::to_string(at) + " of the run" +
                 (at > RunWatch::kTraceEvery ? " (step " + std::to_string((at - 1) / RunWatch::kTraceEvery * RunWatch::kTraceEvery) + " still the same)" : "");
    }
    for (const std::string& n : v.notes) s += "\n    " + n;
    return s;
}

// The store, shared state, services and screen size are process-wide and are set before the engine
// exists, so that start-up and both scene loads already see them.
ReplayStage::ReplayStage(const fs::path& data, const Replay& replay, int screenWidth, int screenHeight) {
    // A world of its own: a replay is watched, not played, so no progress, score or event is kept.
    vel::Prefs::use(&store_);
    core::resetSharedState();
    vel::Log::clear();
    vel::Services::reset();
    vel::Services::install(std::make_unique<vel::DesktopLinks>(""));
    vel::Screen::setSize(screenWidth > 0 ? screenWidth : replay.screenWidth,
                         screenWidth > 0 ? screenHeight : replay.screenHeight);
    // The destructor does not run for an object whose constructor throws, so a failed load has to
    // put the process-wide store and services back here.
    try {
        engine_ = std::make_unique<vel::Engine>(vel::EngineConfig{data});
        vel::Engine& e = *engine_;
        e.system<AppFrame>();
        e.system<vel::PointerInput>();
        e.system<RunWatch>();
        game::startUp(e);
        if (!e.loader().sceneExists(replay.level))
            throw ReplayError("level " + replay.level + " is not in this game's data (" + (data / "scenes").string() + ")");
        // The music comes from the title, as when the player comes to a level.
        if (e.loader().sceneExists("UI02 Game Title")) e.loadSceneNow("UI02 Game Title");
        // The clock as the recording found it, so that every frame steps as it did.
        e.time().time = replay.time;
        // Set after the title's load and right before the level's, with no frame run between,
        // because the recorded clock is the one at the level's set-up.
        e.setStepPhase(replay.stepPhase);
        e.loadSceneNow(replay.level);
        runner_ = std::make_unique<Runner>(e);
        // A misfit is kept rather than thrown, so that each caller can report it in its own way.
        fits_ = fits(e, replay);
    } catch (...) {
        close();
        throw;
    }
}

ReplayStage::~ReplayStage() { close(); }

// Takes things down in reverse: the runner works on the engine, and the engine goes while its
// services and store are still in place. The store is a member of this object, so Prefs must let
// go of it before the members are destroyed.
void ReplayStage::close() {
    runner_.reset();
    engine_.reset();
    vel::Services::reset();
    vel::Prefs::use(nullptr);
}

ReplayVerdict replayHeadless(const fs::path& data, const Replay& replay) {
    ReplayStage stage(data, replay);
    if (!stage.misfit().empty()) {
        ReplayVerdict v;
        v.error = stage.misfit();
        return v;
    }
    return playReplay(stage.engine(), stage.runner(), replay);
}

// Declaration order matters throughout: locals are destroyed last to first, which fixes the order
// in which window, engine and sound go at each of the many returns.
int replayCommand(const Options& options, const fs::path& data) {
    Replay replay;
    try {
        replay = loadReplay(options.replay);
    } catch (const ReplayError& e) {
        std::cerr << "vellinor: " << e.what() << "\n";
        return 2;
    }
    const std::string file = options.replay;
    vel::Log::setEcho(false);

    try {
        // The sound outlives the engine (its sound sources go back to it at its end); the window does
        // not (it paints the engine's world), but it comes first, as it may give the screen its size.
        vel::ClipLibrary clips;
        clips.load(data);
        vel::NullAudioDevice silent(&clips);
        // The silent device is set first, so that a headless run, or a window without working
        // speakers, still has one.
        vel::Audio::use(&silent);
        std::unique_ptr<vel::SdlContext> sdl;
        std::unique_ptr<vel::SdlAudio> speakers;
        std::unique_ptr<vel::GameWindow> window;
        // Declared after both devices, so it detaches the sound before either is destroyed, but
        // before the stage, so the engine is gone by then.
        struct AudioOff {
            ~AudioOff() { vel::Audio::use(nullptr); }
        } audioOff;
        int width = options.screenWidth > 0 ? options.screenWidth : replay.screenWidth;
        int height = options.screenWidth > 0 ? options.screenHeight : replay.screenHeight;
        if (!options.headless) {
            if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
                std::cerr << "vellinor: no display to open a window on (DISPLAY is not set); run it under xvfb-run, "
                             "or use --headless\n";
                return 1;
            }
            sdl = std::make_unique<vel::SdlContext>();
            if (!sdl->ok()) {
                std::cerr << "vellinor: no display to open a window on (" << sdl->error() << "); use --headless\n";
                return 1;
            }
            vel::GameWindow::Config config;
            config.width = width;
            config.height = height;
            config.title = "Vellinor: replay of level " + replay.level;
            std::string error;
            window = vel::GameWindow::open(config, &error);
            if (!window) {
                std::cerr << "vellinor: " << error << "; use --headless\n";
                return 1;
            }
            // The window may not get the size asked for; the stage takes the real one, and aim and
            // movedTarget make up for the difference.
            width = window->width();
            height = window->height();
            speakers = std::make_unique<vel::SdlAudio>(clips, musicDir(data));
            if (speakers->ok()) vel::Audio::use(speakers.get());
        }

        std::unique_ptr<ReplayStage> stage;
        try {
            stage = std::make_unique<ReplayStage>(data, replay, width, height);
        } catch (const ReplayError& e) {
            std::cerr << "vellinor: " << file << ": " << e.what() << "\n";
            return 2;
        }
        // Declared after the stage and so destroyed before it: the window closes while the engine
        // whose world it paints still exists.
        struct CloseWindow {
            std::unique_ptr<vel::GameWindow>& w;
            ~CloseWindow() { w.reset(); }
        } closeWindow{window};
        vel::Engine& engine = stage->engine();
        Runner& runner = stage->runner();

        // In the window every frame is shown and lasts 1/60 s, as the headless runner's: the replay
        // plays exactly as headless, at the speed it was played. The player's pointer is ignored.
        std::string shot = options.screenshot, shotError;
        // `shootNow` is raised once the screen has settled, and the frame hook takes the picture;
        // `shotTaken` keeps it to one.
        bool shootNow = false, shotTaken = false;
        vel::PointerInput ignored(engine);
        if (window) {
            const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
            Uint64 last = SDL_GetPerformanceCounter();
            // A window no one can see (SDL's dummy or off-screen driver) is neither painted, but for
            // its picture, nor kept to real time.
            const char* driver = SDL_GetCurrentVideoDriver();
            const bool watched = !driver || (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0);
            if (watched) window->attach(engine);
            // Runs once a frame. `last` is the lambda's own copy and carries over between calls,
            // which is why it is mutable. The result tells whether the window is still open.
            runner.setFrameHook([&, frequency, last, watched]() mutable {
                if (shootNow && !shotTaken) {
                    shotTaken = true;
                    // Read before present(), while the frame just painted is still there to be
                    // read.
                    SDL_Surface* s = window->readPixels(&shotError);
                    if (s) {
                        if (IMG_SavePNG(s, shot.c_str()) != 0) shotError = "cannot write " + shot + ": " + SDL_GetError();
                        SDL_FreeSurface(s);
                    }
                }
                window->present();
                double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
                // Waits out the rest of the 1/60 s: after 5 ms of work about 11.7 ms are left, cut
                // to 11 whole ones. Only the speed of watching depends on this, not the game's
                // clock.
                if (watched && spent < vel::Engine::kHeadlessFrame)
                    SDL_Delay(static_cast<Uint32>((vel::Engine::kHeadlessFrame - spent) * 1000.0));
                last = SDL_GetPerformanceCounter();
                const bool open = window->pumpEvents(ignored);
                ignored.discardQueued();
                return open;
            });
        }

        // Changed level data or another game version only gives a message, as the replay may still
        // come out the same. A slot holding another part is different: its drags would have
        // nothing right to move, so that ends the command.
        const std::string dataNow = levelDataHash(data, replay.level);
        if (replay.levelData != dataNow)
            std::cout << "vellinor: " << file << ": level " << replay.level
                      << "'s data has changed since this replay was recorded (it was " << replay.levelData << ", it is "
                      << dataNow << "): it plays on the level as it is now\n";
        if (replay.game != gameVersion())
            std::cout << "vellinor: " << file << ": recorded by version " << replay.game << " of the game, this is "
                      << gameVersion() << "\n";
        if (!stage->misfit().empty()) {
            std::cerr << "vellinor: " << file << ": " << stage->misfit() << "\n";
            return 2;
        }

        ReplayVerdict verdict = playReplay(engine, runner, replay);
        std::cout << "vellinor: " << file << ": " << describeVerdict(replay, verdict) << std::endl;
        // Fixed before any further frames run, so neither the settling nor the watching on can
        // change the result; a picture that fails still returns 2.
        int status = verdict.same(replay) ? 0 : 1;

        // After the window was closed no frame can be painted, so the picture is skipped.
        if (!shot.empty() && !runner.stopped()) {
            runner.runFrames(kSettleFrames);
            if (window) {
                window->attach(engine);  // the frame of the picture is painted, watched or not
                shootNow = true;
                runner.runFrames(1);
            } else if (!vel::saveScreenshot(engine, shot, vel::Screen::width(), vel::Screen::height(), &shotError) &&
                       shotError.empty()) {
                shotError = "cannot write the screenshot " + shot;
            }
            // Either way of taking the picture leaves its reason in `shotError`, so one check
            // serves both.
            if (!shotError.empty()) {
                std::cerr << "vellinor: " << shotError << "\n";
                return 2;
            }
        } else if (window) {
            // The player watches on until the window is closed.
            while (!runner.stopped()) runner.runFrames(1);
        }
        return status;
    } catch (const vel::DataError& e) {
        std::cerr << "vellinor: data error: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace app
