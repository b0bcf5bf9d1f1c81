/*
 * Turns the presses that the pointer input hands out each frame into a list of replay actions, and
 * completes the replay once the run watch reports the clear. A press opens an action in open_,
 * frames without press events extend its path, and its release appends it to the draft. A released
 * drag also waits in drops_ until its part has judged the drop, since its resting place is not
 * settled before that. Loading a scene resets all of this.
 */
#include "app/ReplayRecorder.h"

#include "app/RunWatch.h"
#include "core/LevelManager.h"
#include "parts/Part.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/render/UIButton.h"

namespace app {

using core::LevelManager;
using Kind = ReplayAction::Kind;

ReplayRecorder::ReplayRecorder(vel::Engine& engine)
    : engine_(engine), watch_((engine.system<vel::PointerInput>(), engine.system<RunWatch>())) {}

// inLevel() is read here, so the watch must have had its own sceneLoaded for this scene already.
// lastClear_ is left alone and may hold an earlier level's replay, which is why hasClear() has to
// be asked first.
void ReplayRecorder::sceneLoaded() {
    recording_ = watch_.inLevel();
    hasClear_ = false;
    open_.reset();
    drops_.clear();
    draft_ = Replay{};
    startedBefore_ = LevelManager::levelStarted;
    if (!recording_) return;
    baseFrame_ = engine_.time().frameCount;
    draft_.game = gameVersion();
    draft_.level = engine_.activeSceneName();
    draft_.levelData = levelDataHash(engine_.config().dataDir, draft_.level);
    draft_.screenWidth = vel::Screen::width();
    draft_.screenHeight = vel::Screen::height();
    draft_.time = engine_.time().time;
    draft_.stepPhase = engine_.stepPhase();
}

// Kept so that begin can tell what a press on the start button did: false here and true at the
// press is a Start, true and then false a Stop, and an unchanged flag a plain Press.
void ReplayRecorder::frameBegin() { startedBefore_ = LevelManager::levelStarted; }

void ReplayRecorder::pointerPhase() {
    if (!recording_) return;
    const vel::PointerInput& input = engine_.system<vel::PointerInput>();
    const int frame = static_cast<int>(engine_.time().frameCount - baseFrame_);
    // Settles drops judged since the last frame. A part pressed again in this frame already has
    // objectTouched set and keeps waiting here; begin settles that one.
    judge(false);
    const auto& events = input.pressesThisFrame();
    for (const vel::PointerInput::PressRecord& e : events) {
        if (e.down) {
            if (open_) release(e.px, frame);  // an up this frame that came before it
            begin(e, frame);
        } else if (open_) {
            release(e.px, frame);
        }
    }
    // Press and release carry their own positions, so the path takes only the frames without
    // events.
    if (events.empty() && open_) hold(input);
}

// What a press was, as it went down: the part and its buttons, the start button, an interface button.
void ReplayRecorder::begin(const vel::PointerInput::PressRecord& press, int frame) {
    Open o;
    ReplayAction& a = o.action;
    a.frame = frame;
    a.press = press.px;
    if (vel::Screen::width() != draft_.screenWidth || vel::Screen::height() != draft_.screenHeight) {
        a.screenWidth = vel::Screen::width();
        a.screenHeight = vel::Screen::height();
    }
    vel::GameObject* obj = press.object.get();
    auto* part = obj ? obj->root()->getComponent<parts::Part>() : nullptr;
    const int slot = part ? slotOf(engine_, *part) : -1;
    // Only a direct child of the root counts as one of the part's own buttons; an object of the
    // same name deeper in the tree does not.
    const bool button = obj && obj->parent() == obj->root();
    if (!obj) {
        a.kind = Kind::Other;
    } else if (obj->getComponent<vel::UIButton>()) {
        a.kind = Kind::Button;
        a.on = obj->name;
    } else if (obj->name == "CPanel Start") {
        // The start button acts on the press: the machine runs or stands after it.
        a.kind = LevelManager::levelStarted == startedBefore_ ? Kind::Press : LevelManager::levelStarted ? Kind::Start : Kind::Stop;
    } else if (slot >= 0 && button && obj->name == "FlipButton") {
        a.kind = Kind::Flip;
    } else if (slot >= 0 && button && obj->name == "Back2shelfX") {
        a.kind = Kind::Shelf;
    } else if (slot >= 0 && obj == &part->gameObject() && part->objectTouched) {
        a.kind = Kind::Drag;
        o.part = vel::ObjectRef(obj);
        // A drop of this part still waiting for a physics step was judged by this press on it.
        judge(false, obj);
    } else {
        a.kind = Kind::Other;
        a.on = obj->name;
    }
    if (a.kind == Kind::Drag || a.kind == Kind::Flip || a.kind == Kind::Shelf) {
        a.slot = slot;
        a.part = slotTemplateName(engine_, slot);
    }
    open_ = std::move(o);
}

// A frame between the press and the release: where the finger stood, and with how many others.
void ReplayRecorder::hold(const vel::PointerInput& input) {
    std::vector<ReplayHold>& path = open_->action.path;
    // Equal frames are run together: three frames at one pixel with one finger make one entry with
    // frames 3, and a move or another finger starts a new entry.
    const vel::Vec2 px = input.pointerPixel();
    const int fingers = std::max(1, input.touchCount());
    if (!path.empty() && path.back().px == px && path.back().fingers == fingers)
        ++path.back().frames;
    else
        path.push_back({px, 1, fingers});
}

void ReplayRecorder::release(vel::Vec2 px, int frame) {
    ReplayAction& a = open_->action;
    a.up = frame;
    a.release = px;
    draft_.actions.push_back(a);
    // A drop is judged at the release, or at the next physics step when the part moved after the last.
    if (a.kind == Kind::Drag) drops_.emplace_back(draft_.actions.size() - 1, open_->part);
    open_.reset();
}

void ReplayRecorder::judge(bool now, const vel::GameObject* pressed) {
    for (auto it = drops_.begin(); it != drops_.end();) {
        vel::GameObject* o = it->second.get();
        auto* part = o ? o->getComponent<parts::Part>() : nullptr;
        const bool judged = now || (pressed ? o == pressed : !(part && (part->objectTouched || part->dropPending())));
        // A part that is gone is settled at once, whatever the arguments, and counts as home.
        if (part && !judged) {
            ++it;
            continue;
        }
        // Drops refer to their action by index, because the vector may move its elements as later
        // actions are appended.
        ReplayAction& a = draft_.actions[it->first];
        a.home = !part || !part->isUsed();
        if (part && part->isUsed()) a.at = part->restingPlace();
        it = drops_.erase(it);
    }
}

// cleared() stays true until the next scene is loaded, so finish turns recording_ off to run once
// per level.
void ReplayRecorder::endOfFrame() {
    if (recording_ && watch_.cleared()) finish();
}

void ReplayRecorder::finish() {
    recording_ = false;
    // Must come before the copy below, or the replay would hold released drags without their
    // resting place.
    judge(true);
    Replay r = draft_;
    // A press still held at the clear ends there.
    if (open_) {
        ReplayAction a = open_->action;
        a.up = static_cast<int>(engine_.time().frameCount - baseFrame_);
        a.release = engine_.system<vel::PointerInput>().pointerPixel();
        r.actions.push_back(a);
        open_.reset();
    }
    bool started = false;
    for (const ReplayAction& a : r.actions) started = started || a.kind == Kind::Start;
    r.clear = watch_.completionStep();
    r.coins = watch_.coinsAtClear();
    r.hash = watch_.completionHash();
    r.trace = watch_.trace();
    // A completion step of 0 means the watch saw the level complete without a start, so such a run
    // is refused as well.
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
