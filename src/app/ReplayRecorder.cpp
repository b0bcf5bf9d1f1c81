#include "app/ReplayRecorder.h"

#include <cstring>

#include "app/RunWatch.h"
#include "core/LevelManager.h"
#include "parts/Part.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"

namespace app {

using core::LevelManager;
using Kind = ReplayAction::Kind;

namespace {
bool sameBits(vel::Vec2 a, vel::Vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

ReplayRecorder::ReplayRecorder(vel::Engine& engine)
    : engine_(engine), watch_((engine.system<vel::PointerInput>(), engine.system<RunWatch>())) {}

void ReplayRecorder::sceneLoaded() {
    recording_ = watch_.inLevel();
    hasClear_ = false;
    entries_.clear();
    drags_ = {};
    draft_ = Replay{};
    startedBefore_ = LevelManager::levelStarted;
    if (!recording_) return;
    draft_.game = gameVersion();
    draft_.level = engine_.activeSceneName();
    draft_.levelData = levelDataHash(engine_.config().dataDir, draft_.level);
    draft_.screenWidth = vel::Screen::width();
    draft_.screenHeight = vel::Screen::height();
}

void ReplayRecorder::frameBegin() { startedBefore_ = LevelManager::levelStarted; }

void ReplayRecorder::push(ReplayAction a) {
    if (vel::Screen::width() != draft_.screenWidth || vel::Screen::height() != draft_.screenHeight) {
        a.screenWidth = vel::Screen::width();
        a.screenHeight = vel::Screen::height();
    }
    entries_.push_back({std::move(a)});
}

void ReplayRecorder::pointerPhase() {
    if (!recording_) return;
    const vel::PointerInput& input = engine_.system<vel::PointerInput>();
    const int step = watch_.stepsSinceSetUp();

    // What this frame's presses took: the start button, a part's buttons, a part itself.
    bool startSeen = false;
    for (const vel::PointerInput::PressRecord& press : input.pressesThisFrame()) {
        vel::GameObject* o = press.object.get();
        if (!o) continue;
        if (o->name == "CPanel Start" && !startSeen) {
            startSeen = true;
            ReplayAction a;
            a.step = step;
            if (LevelManager::levelStarted != startedBefore_) {
                a.kind = LevelManager::levelStarted ? Kind::Start : Kind::Stop;
            } else if (LevelManager::levelCompleted) {
                a.kind = Kind::Press;  // between the completion and the clear it takes the coins away
            } else {
                continue;  // a screen covered the level: the press did nothing
            }
            push(a);
            continue;
        }
        auto* part = o->root()->getComponent<parts::Part>();
        int slot = part ? slotOf(engine_, *part) : -1;
        if (slot < 0) continue;
        Drag& d = drags_[static_cast<size_t>(slot)];
        // A release the part had not judged yet was judged by this press on it.
        if (o == &part->gameObject() && d.active && d.released) resolve(*part, d);
        ReplayAction a;
        a.step = step;
        a.slot = slot;
        a.part = slotTemplateName(engine_, slot);
        const bool button = o->parent() == o->root();
        if (button && o->name == "FlipButton") {
            a.kind = Kind::Flip;
            push(a);
        } else if (button && o->name == "Back2shelfX") {
            a.kind = Kind::Shelf;
            push(a);
        } else if (o == &part->gameObject() && part->objectTouched) {
            d = Drag{};
            d.active = true;
            d.pressStep = step;
            d.pressPx = d.lastPx = press.px;
            d.screenWidth = vel::Screen::width();
            d.screenHeight = vel::Screen::height();
            d.usedBefore = part->isUsed();
            d.restBefore = part->restingPlace();
        }
    }

    for (int slot = 0; slot < 10; ++slot) {
        Drag& d = drags_[static_cast<size_t>(slot)];
        if (d.active) follow(slot, d, step);
    }
}

// A held part follows the finger on every frame after its press; where it last followed it is where
// the release leaves it. The part judges the drop at the release or at the next physics step.
void ReplayRecorder::follow(int slot, Drag& d, int step) {
    parts::Part* part = slotPart(engine_, slot);
    if (!part) {
        d = Drag{};
        return;
    }
    const vel::PointerInput& input = engine_.system<vel::PointerInput>();
    if (!d.released) {
        if (!input.pointerHeld()) {
            d.released = true;
            d.entry = entries_.size();
            ReplayAction a;
            a.kind = Kind::Drag;
            a.step = step;
            a.slot = slot;
            a.part = slotTemplateName(engine_, slot);
            a.pressStep = d.pressStep;
            a.press = d.pressPx;
            a.release = d.lastPx;
            push(a);
            entries_.back().pending = true;
        } else if (input.pressesThisFrame().empty() && input.touchCount() <= 1 && !LevelManager::levelPaused) {
            d.lastPx = input.pointerPixel();
        }
    }
    if (d.released && !part->objectTouched && !part->dropPending()) resolve(*part, d);
}

void ReplayRecorder::resolve(const parts::Part& part, Drag& d) {
    Entry& e = entries_[d.entry];
    e.pending = false;
    const bool used = part.isUsed();
    const vel::Vec2 rest = part.restingPlace();
    if (used && (!d.usedBefore || !sameBits(rest, d.restBefore))) {
        e.action.at = rest;
    } else if (!used && d.usedBefore) {
        e.action.home = true;
    } else {
        e.dropped = true;  // refused, or a tap: nothing changed
    }
    if (d.screenWidth != draft_.screenWidth || d.screenHeight != draft_.screenHeight) {
        e.action.screenWidth = d.screenWidth;
        e.action.screenHeight = d.screenHeight;
    } else {
        e.action.screenWidth = e.action.screenHeight = 0;
    }
    d = Drag{};
}

void ReplayRecorder::endOfFrame() {
    if (recording_ && watch_.cleared()) finish();
}

void ReplayRecorder::finish() {
    recording_ = false;
    Replay r = draft_;
    bool started = false;
    for (const Entry& e : entries_) {
        if (e.pending || e.dropped) continue;
        started = started || e.action.kind == Kind::Start;
        r.actions.push_back(e.action);
    }
    r.clear = watch_.completionStep();
    r.coins = watch_.coinsAtClear();
    r.hash = watch_.completionHash();
    r.trace = watch_.trace();
    if (!started || r.clear < 1) {
        vel::Log::warning("REPLAY NOT RECORDED: no press of the start button was seen");
        return;
    }
    hasClear_ = true;
    lastClear_ = r;
    if (folder_.empty()) return;
    bool saved = false;
    std::string error = keepBestReplay(folder_, r, &saved);
    if (!error.empty())
        vel::Log::warning("REPLAY NOT SAVED: " + error);
    else if (saved)
        vel::Log::debug("REPLAY SAVED " + (folder_ / (r.level + ".json")).string());
}

}  // namespace app
