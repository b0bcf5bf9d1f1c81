/*
 * Runs an animation controller's layers on one object. bind() builds the run-time state,
 * parameters and one LayerRun per layer, from the shared read-only controller data. After that
 * advance() does the work once a pass: for each layer it enters or ages the current state, poses
 * the object, makes at most one state change and calls the state's behaviours. Calls from outside
 * mostly leave requests that the next pass picks up: play() sets pendingPlay, onDisable() sets
 * restartDue_, and setController() waits if a pass is running. Layers run in order, so a later one
 * overwrites what an earlier one wrote to the same property.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/anim/AnimatorSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace vel {

namespace {
// Time in a state adds up frame by frame; the slack keeps a state of 0.5 s from ending a frame
// late because thirty 1/60 s steps summed to a hair under 0.5.
constexpr double kSlack = 1e-5;

float& slot(Vec3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
float coord(Vec3 v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// currentStateName() returns a reference, so its empty answer must be a string that outlives the
// call.
const std::string& noState() {
    static const std::string none;
    return none;
}
}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// ---------- set-up ----------

void Animator::onAttach() {
    engine().system<AnimatorSystem>().add(*this);
    registered_ = true;
    bind();
}

void Animator::onDetach() {
    if (!registered_) return;
    // Looked up with findSystem() because the system may be gone by now; then there is no list
    // left to be removed from.
    if (auto* sys = engine().findSystem<AnimatorSystem>()) sys->remove(*this);
    registered_ = false;
}

void Animator::onDisable() {
    // Only marked here. The exit callbacks run in restart() at the next pass, and until then the
    // old state is still the one reported.
    restartDue_ = true;
}

void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    // bind() clears layers_, to which advance() and notify() hold references during a pass, so
    // swapping at once would leave them dangling. If several calls come in one pass, the last one
    // wins.
    if (advancing_) {  // from a state behaviour: swapped once this pass is over
        pendingController_ = std::move(c);
        controllerPending_ = true;
        return;
    }
    controller.data = std::move(c);
    if (controller.data) controller.name = controller.data->name;
    bind();
}

// Starts from nothing: states that were running are dropped without an onStateExit, and waiting
// play() requests go with them.
void Animator::bind() {
    params_.clear();
    layers_.clear();
    restartDue_ = false;
    const AnimatorController* c = controller.data.get();
    if (!c) return;
    for (auto& p : c->parameters) params_.push_back(p.defaultValue);
    for (auto& layer : c->layers) {
        LayerRun run;
        run.state = layer.defaultState;
        for (auto& state : layer.states) {
            std::vector<std::unique_ptr<StateBehaviour>> list;
            for (auto& entry : state.behaviours) {
                // The controller is shared between animators, so each animator makes behaviour
                // objects of its own, and what they store is not mixed up between objects.
                auto b = entry.type->create();
                // Already read once when the controller was loaded, so this cannot fail on data.
                for (auto& [key, value] : entry.fields->items()) {
                    if (key == "type" || key == "comment") continue;
                    LoadContext ctx{c->file, "", entry.where + "/" + key, {}, nullptr};
                    if (auto* f = entry.type->field(key)) f->read(*b, value, ctx);
                }
                list.push_back(std::move(b));
            }
            run.behaviours.push_back(std::move(list));
        }
        layers_.push_back(std::move(run));
    }
}

// Back to the default states after a deactivation: the states left are told they ended.
void Animator::restart() {
    restartDue_ = false;
    const AnimatorController* c = controller.data.get();
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        // A layer whose state was never entered has nothing to end, for example when the object
        // was switched off before its first pass. pendingPlay is left alone, so a play() made in
        // the meantime beats the default state.
        if (run.entered) exit(static_cast<int>(l));
        run.entered = false;
        run.state = c->layers[l].defaultState;
        run.time = 0;
    }
}

// ---------- parameters and states ----------

void Animator::warnOnce(const std::string& what) const {
    // Keyed by the whole message, so a call repeated each frame logs one line while a different
    // unknown name still gets its own.
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    std::string ctrl = controller.data ? controller.data->name : std::string("(none)");
    Log::warning("ANIMATOR " + gameObject().name + " (" + ctrl + "): " + what);
}

void Animator::setBool(const std::string& name, bool value) {
    int i = controller.data ? controller.data->parameterIndex(name) : -1;
    if (i < 0) return warnOnce("no parameter \"" + name + "\"");
    params_[i] = value;
}

bool Animator::getBool(const std::string& name) const {
    int i = controller.data ? controller.data->parameterIndex(name) : -1;
    return i >= 0 && params_[i];
}

bool Animator::hasParameter(const std::string& name) const {
    return controller.data && controller.data->parameterIndex(name) >= 0;
}

const std::string& Animator::currentStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return noState();
    return controller.data->layers[layer].states[layers_[layer].state].name;
}

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    AnimatorStateInfo info;
    info.layer = layer;
    if (layer < 0 || layer >= layerCount()) return info;
    const LayerRun& run = layers_[layer];
    const AnimState& s = controller.data->layers[layer].states[run.state];
    info.name = s.name;
    info.time = static_cast<float>(run.time);
    info.length = s.length;
    // Not wrapped at 1: a state of length 0.5 that has run for 1.25 s reports 2.5. A state without
    // length reports 0.
    info.normalizedTime = s.length > 0 ? info.time / s.length : 0;
    return info;
}

bool Animator::play(const std::string& stateName, int layer) {
    int s = controller.data ? controller.data->stateIndex(layer, stateName) : -1;
    if (s < 0) {
        warnOnce("no state \"" + stateName + "\" on layer " + std::to_string(layer));
        return false;
    }
    // Just a request: a second play() before the next pass replaces the first.
    layers_[layer].pendingPlay = s;
    return true;
}

// ---------- the pass ----------

void Animator::advance(float dt) {
    if (!controller.data || dt <= 0) return;
    advancing_ = true;
    if (restartDue_) restart();
    // The rest pose is taken once, at the first pass and before any track has written, and it
    // survives restarts and new controllers. Relative tracks are measured from it; taking it again
    // later would include what the animation had already moved.
    if (!restTaken_) {
        rest_ = {transform().localPosition(), transform().localEulerAngles(), transform().localScale(),
                 propertyValue(TweenProperty::Alpha, 0)};
        restTaken_ = true;
    }
    for (int l = 0; l < layerCount(); ++l) {
        LayerRun& run = layers_[l];
        if (!run.entered) {
            // The first frame of a state shows its start; time runs from the next frame.
            if (run.pendingPlay >= 0) run.state = run.pendingPlay;
            run.pendingPlay = -1;
            enter(l);
            applyPose(l);
        } else {
            run.time += dt;
            // Posed at its new time even when it is about to be left, so a tween that ends the
            // state reaches its last value.
            applyPose(l);
            // The request is cleared before exit() and enter() run, so a play() made inside their
            // callbacks is kept for the next pass. A request outranks every transition and needs
            // no condition to hold.
            int to = std::exchange(run.pendingPlay, -1);
            if (to < 0) to = pickTransition(l);
            if (to >= 0) {
                exit(l);
                run.state = to;
                enter(l);
                applyPose(l);
            }
        }
        notify(l, &StateBehaviour::onStateUpdate);
        notify(l, &StateBehaviour::onStateMove);
        if (controller.data->layers[l].ik) notify(l, &StateBehaviour::onStateIK);
    }
    // Must be cleared before setController() below, which would otherwise put the new controller
    // off again.
    advancing_ = false;
    if (controllerPending_) {
        controllerPending_ = false;
        setController(std::move(pendingController_));
    }
}

// At most one transition a frame, so every state is current for at least one frame and game
// code polling the state's name sees it.
int Animator::pickTransition(int l) const {
    const LayerRun& run = layers_[l];
    const AnimLayer& layer = controller.data->layers[l];
    const AnimState& state = layer.states[run.state];
    // All parts of a transition must hold together; one without times or conditions holds at once.
    // With an exit time and a length of 0.5, a summed time of 0.499999 passes thanks to the slack.
    auto holds = [&](const AnimTransition& t) {
        if (t.minTime > 0 && run.time + kSlack < t.minTime) return false;
        if (t.exitTime && run.time + kSlack < state.length) return false;
        for (auto& c : t.conditions)
            if (static_cast<bool>(params_[c.parameter]) != c.value) return false;
        return true;
    };
    // Tried before the state's own transitions, the first match in list order winning. The current
    // state is skipped as a target, or it would be entered anew every frame while the condition
    // holds.
    for (auto& t : layer.anyState)
        if (t.to != run.state && holds(t)) return t.to;
    for (auto& t : state.transitions)
        if (holds(t)) return t.to;
    return -1;
}

void Animator::enter(int l) {
    LayerRun& run = layers_[l];
    const AnimState& s = controller.data->layers[l].states[run.state];
    run.entered = true;
    run.time = 0;
    // No frame counts as shown yet, so applyPose() sets the sprite even if the new state starts on
    // the same frame number.
    run.shownFrame = -1;
    run.finished.assign(s.tweens.size(), 0);
    run.entry.clear();
    // Stores where each track's property stands now, as the start value for sampling. For relative
    // tracks it is converted to the track's own terms: at rest 5 and now 7, a position starts from
    // 2.
    for (auto& t : s.tweens) {
        std::vector<float> v(3);
        for (int i = 0; i < t.width; ++i) {
            float cur = propertyValue(t.property, i);
            if (t.relative && t.property == TweenProperty::Scale) {
                float r = coord(rest_.scale, i);
                // Relative scale is a factor: 3 now over 2 at rest gives 1.5. A rest scale of 0
                // cannot be divided by, so 1 is used.
                cur = r != 0 ? cur / r : 1;
            } else if (t.relative) {
                cur -= t.property == TweenProperty::Position ? coord(rest_.position, i) : rest_.euler.z;
            }
            v[i] = cur;
        }
        run.entry.push_back(std::move(v));
    }
    // Told after the start values are stored, so what a behaviour moves here does not change them.
    notify(l, &StateBehaviour::onStateEnter);
}

void Animator::exit(int l) {
    // Called while run.state is still the old one, so the behaviours are told about the state
    // being left.
    notify(l, &StateBehaviour::onStateExit);
    layers_[l].entered = false;
}

void Animator::notify(int l, void (StateBehaviour::*hook)(Animator&, const AnimatorStateInfo&)) {
    LayerRun& run = layers_[l];
    if (run.behaviours[run.state].empty()) return;
    // One snapshot serves all behaviours of the state. A play() from one of them changes only
    // pendingPlay, so the list being walked stays the same.
    AnimatorStateInfo info = currentStateInfo(l);
    for (auto& b : run.behaviours[run.state]) ((*b).*hook)(*this, info);
}

// ---------- what the tracks move ----------

float Animator::propertyValue(TweenProperty p, int i) const {
    const Transform& t = transform();
    switch (p) {
        case TweenProperty::Position:
            return coord(t.localPosition(), i);
        case TweenProperty::Rotation:
            return t.localEulerAngles().z;
        case TweenProperty::Scale:
            return coord(t.localScale(), i);
        case TweenProperty::Alpha: {
            auto* r = gameObject().getComponent<SpriteRenderer>();
            // An object without a sprite renderer reads as fully opaque, and writeProperty() then
            // has nothing to write.
            return r ? r->color.a : 1.0f;
        }
    }
    return 0;
}

// Writes only real changes: every transform write tells the physics layer something moved.
void Animator::writeProperty(const TweenTrack& t, const float v[3]) {
    Transform& tr = transform();
    switch (t.property) {
        case TweenProperty::Position: {
            // Starts from the current position so that axes beyond the track's width keep their
            // value: a track of width 2 leaves z alone.
            Vec3 p = tr.localPosition();
            for (int i = 0; i < t.width; ++i)
                slot(p, i) = t.relative ? coord(rest_.position, i) + v[i] : v[i];
            if (p != tr.localPosition()) tr.setLocalPosition(p);
            break;
        }
        case TweenProperty::Rotation: {
            Vec3 e = tr.localEulerAngles();
            e.z = t.relative ? rest_.euler.z + v[0] : v[0];
            if (e != tr.localEulerAngles()) tr.setLocalEulerAngles(e);
            break;
        }
        case TweenProperty::Scale: {
            Vec3 sc = tr.localScale();
            // The reverse of the conversion in enter(): a factor of 1.5 on a rest scale of 2
            // writes 3.
            for (int i = 0; i < t.width; ++i) slot(sc, i) = t.relative ? coord(rest_.scale, i) * v[i] : v[i];
            if (sc != tr.localScale()) tr.setLocalScale(sc);
            break;
        }
        case TweenProperty::Alpha: {
            if (auto* r = gameObject().getComponent<SpriteRenderer>()) {
                Color c = r->color;
                // Clamped because a sampled value may lie outside 0 to 1.
                c.a = std::clamp(v[0], 0.0f, 1.0f);
                if (c != r->color) r->setColor(c);
            }
            break;
        }
    }
}

void Animator::applyPose(int l) {
    LayerRun& run = layers_[l];
    const AnimState& s = controller.data->layers[l].states[run.state];
    // The slack decides which frame shows and when a track is over; the tweens themselves are
    // sampled at the plain time.
    float t = static_cast<float>(run.time + kSlack);
    if (!s.frames.sprites.empty()) {
        int f = static_cast<int>(s.frames.frameAt(t));
        // The sprite is set only when the frame number changes, so a picture the game sets in
        // between stays until the next change.
        if (f != run.shownFrame) {
            if (auto* r = gameObject().getComponent<SpriteRenderer>()) r->setSprite(s.frames.sprites[f]);
            run.shownFrame = f;
        }
    }
    // A track that has played to its end leaves its property to the game from then on.
    for (size_t i = 0; i < s.tweens.size(); ++i) {
        if (run.finished[i]) continue;
        const TweenTrack& track = s.tweens[i];
        float v[3] = {0, 0, 0};
        track.sample(static_cast<float>(run.time), run.entry[i].data(), v);
        writeProperty(track, v);
        // Marked only after the write above, so the value at the track's end still reaches the
        // object. Looping tracks are never marked and write on every pass.
        if (!track.loop && t >= track.duration()) run.finished[i] = 1;
    }
}

}  // namespace vel
