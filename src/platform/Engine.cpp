/*
 * Owns the game's object trees and drives their behaviours and the subsystems through each frame.
 * New objects join a root list or a parent and then pass through goLive(), which attaches their
 * components and wakes their behaviours; start() follows at the next runPendingStarts(). A frame
 * runs input, fixed steps, updates, delayed calls, animation and rendering in that order, then
 * endOfFrame(). Because destroy() and loadScene() only record a request that endOfFrame() carries
 * out, the raw pointers in behaviours_ stay valid while the update loops run.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/DataLoader.h"
#include "platform/FrameStats.h"
#include "platform/Log.h"
#include "platform/Registry.h"

namespace vel {

namespace {
// Each engine saves the previous value and puts it back when it ends, so nested engines must be
// destroyed in reverse order of creation.
Engine* currentEngine = nullptr;

// Lists parents before their children. Callers walk this snapshot rather than the live tree, so
// hooks may add children meanwhile; objects added later are not in it.
void preOrder(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (auto& c : o.children()) preOrder(*c, out);
}
}  // namespace

Registry& registry() {
    static Registry r;
    return r;
}

Engine* Engine::current() { return currentEngine; }

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    previous_ = currentEngine;
    currentEngine = this;
    loader_ = std::make_unique<DataLoader>(config_.dataDir);
    buildOrder_ = loader_->readBuildOrder();
}

Engine::~Engine() {
    // Subsystems hear of the end first, so tearing objects down sends no contact reports;
    // then the objects (their components may still talk to subsystems), then the subsystems.
    forEachSystem([&](Subsystem& sys) { sys.sceneUnloading(); });
    // Every tree, kept ones included, is torn down before any is freed, so an onDestroy() can
    // still reach objects in other trees.
    std::vector<GameObject*> all;
    for (auto& r : sceneRoots_) all.push_back(r.get());
    for (auto& r : keptRoots_) all.push_back(r.get());
    for (auto* o : all) teardown(*o);
    // These three hold raw pointers to behaviours, so they are emptied before the roots that own
    // those behaviours.
    behaviours_.clear();
    gameCalls_.clear();
    realCalls_.clear();
    sceneRoots_.clear();
    keptRoots_.clear();
    while (!systems_.empty()) systems_.pop_back();
    currentEngine = previous_;
}

Registry& Engine::registry() { return vel::registry(); }

// ---------- scenes ----------

bool Engine::loadScene(const std::string& name) {
    if (!loader_->sceneExists(name)) {
        Log::warning("SCENE LOAD REFUSED: no scene named \"" + name + "\"");
        return false;
    }
    // The load happens in endOfFrame(), so true means the request was accepted, not that the scene
    // is up. A later request in the same frame replaces this one.
    pendingScene_ = name;
    return true;
}

bool Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildOrder_.size())) {
        Log::warning("SCENE LOAD REFUSED: no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    return loadScene(buildOrder_[buildIndex]);
}

// Gives -1 when the active scene is not in the build order. With the order Menu, Level1 and Level1
// active, the result is 1.
int Engine::activeSceneIndex() const {
    auto it = std::find(buildOrder_.begin(), buildOrder_.end(), sceneName_);
    return it == buildOrder_.end() ? -1 : static_cast<int>(it - buildOrder_.begin());
}

void Engine::loadSceneNow(const std::string& name) {
    // Parse the whole file before touching the current scene, so bad data leaves it standing.
    std::vector<std::unique_ptr<GameObject>> roots = loader_->buildScene(name);
    unloadScene();
    sceneName_ = name;
    // Drops any request made while the old scene was being torn down. One made from awake() below
    // comes after this and is kept for the next endOfFrame().
    pendingScene_.clear();
    // All roots are stored in sceneRoots_ before any goes live, so find() called from an awake()
    // can see the whole scene.
    std::vector<GameObject*> live;
    for (auto& r : roots) {
        live.push_back(r.get());
        sceneRoots_.push_back(std::move(r));
    }
    goLive(live);
    forEachSystem([&](Subsystem& sys) { sys.sceneLoaded(); });
}

void Engine::unloadScene() {
    forEachSystem([&](Subsystem& sys) { sys.sceneUnloading(); });
    // With the old roots moved out, find() no longer sees them during teardown, and an object
    // created as a root by an onDestroy() lands in the emptied list and survives into the next
    // scene.
    std::vector<std::unique_ptr<GameObject>> old = std::move(sceneRoots_);
    sceneRoots_.clear();
    for (auto& r : old) teardown(*r);
    // The test reads each behaviour, so this must come before the objects are freed.
    std::erase_if(behaviours_, [](Behaviour* b) { return b->destroyed_; });
    old.clear();
    destroyQueue_.clear();
}

// ---------- objects ----------

GameObject* Engine::findIn(GameObject& obj, std::string_view name) const {
    if (!obj.activeInHierarchy()) return nullptr;  // nothing under an inactive object is active
    if (obj.name == name) return &obj;
    for (auto& c : obj.children())
        if (GameObject* f = findIn(*c, name)) return f;
    return nullptr;
}

// Scene objects are searched before kept ones, so on equal names the scene's object wins. Within a
// tree a parent is found before its children.
GameObject* Engine::find(std::string_view name) const {
    for (auto& r : sceneRoots_)
        if (GameObject* f = findIn(*r, name)) return f;
    for (auto& r : keptRoots_)
        if (GameObject* f = findIn(*r, name)) return f;
    return nullptr;
}

std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out;
    for (auto& r : sceneRoots_) out.push_back(r.get());
    for (auto& r : keptRoots_) out.push_back(r.get());
    return out;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> all, out;
    for (GameObject* r : roots()) preOrder(*r, all);
    for (GameObject* o : all)
        if (o->activeInHierarchy() && o->tag == tag) out.push_back(o);
    return out;
}

// The first match in tree order, scene roots before kept ones; it walks every object even when the
// first one matches.
GameObject* Engine::findWithTag(std::string_view tag) const {
    auto all = findAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

GameObject* Engine::instantiate(const TemplateRef& t, Vec3 position, std::optional<float> rotationZ) {
    return instantiate(t.name, position, rotationZ);
}

GameObject* Engine::instantiate(const std::string& templateName, Vec3 position, std::optional<float> rotationZ) {
    std::unique_ptr<GameObject> obj = loader_->buildTemplate(templateName);
    // Name, position and rotation are set before goLive(), so awake() and onEnable() already see
    // them. A template called Coin becomes Coin(Clone).
    obj->name = templateName + "(Clone)";
    obj->transform().setLocalPosition(position);
    if (rotationZ) {
        // Only z is replaced; x and y keep the template's angles. Without a rotationZ the
        // template's whole rotation stands, whereas its position is always overwritten.
        Vec3 e = obj->transform().localEulerAngles();
        obj->transform().setLocalEulerAngles({e.x, e.y, *rotationZ});
    }
    GameObject* raw = obj.get();
    adoptRoot(std::move(obj));
    goLive({raw});
    return raw;
}

GameObject& Engine::createObject(const std::string& name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(name);
    GameObject* raw = obj.get();
    if (parent)
        parent->addChild(std::move(obj));
    else
        adoptRoot(std::move(obj));
    goLive({raw});
    return *raw;
}

// New roots join the current scene, so the next scene change destroys them unless
// dontDestroyOnLoad() moves them to the kept list.
void Engine::adoptRoot(std::unique_ptr<GameObject> obj) {
    obj->parent_ = nullptr;
    obj->refreshActive(true);
    sceneRoots_.push_back(std::move(obj));
}

// Hands ownership to the caller, so dropping the result deletes the object. Returns null when obj
// is not a root.
std::unique_ptr<GameObject> Engine::releaseRoot(GameObject* obj) {
    for (auto* list : {&sceneRoots_, &keptRoots_}) {
        auto it = std::find_if(list->begin(), list->end(), [obj](auto& r) { return r.get() == obj; });
        if (it != list->end()) {
            auto owned = std::move(*it);
            list->erase(it);
            return owned;
        }
    }
    return nullptr;
}

// Keeps the whole tree that obj belongs to, even when obj is a child deep inside it. A tree that
// is already kept is not in sceneRoots_ and is left as it is.
void Engine::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj->root();
    auto it = std::find_if(sceneRoots_.begin(), sceneRoots_.end(), [root](auto& r) { return r.get() == root; });
    if (it == sceneRoots_.end()) return;
    keptRoots_.push_back(std::move(*it));
    sceneRoots_.erase(it);
}

void Engine::destroy(GameObject* obj) {
    if (!obj || obj->destroying_) return;
    std::vector<GameObject*> all;
    preOrder(*obj, all);
    // The whole subtree is marked at once, so destroying it or one of these descendants again is
    // ignored. The objects stay in the tree until endOfFrame().
    for (GameObject* o : all) o->destroying_ = true;
    destroyQueue_.push_back(obj);
}

// Runs the end-of-life hooks but frees nothing; the caller does that afterwards. onDestroy() goes
// parents first, only to behaviours that were awoken, and destroyed_ keeps it from running twice.
void Engine::teardown(GameObject& obj) {
    std::vector<GameObject*> all;
    preOrder(obj, all);
    for (GameObject* o : all) {
        o->destroying_ = true;
        for (auto& c : o->components_) {
            if (auto* b = componentCast<Behaviour>(c.get())) {
                if (b->destroyed_) continue;
                if (b->awoken_) b->onDestroy();
                b->destroyed_ = true;
            }
        }
    }
    // Delayed calls hold raw targets, so they go before the objects are freed. Doing it after the
    // loop also catches calls scheduled from within onDestroy().
    std::erase_if(gameCalls_, [](const auto& c) { return c.second.target->destroyed_; });
    std::erase_if(realCalls_, [](const auto& c) { return c.second.target->destroyed_; });
    // Components leave the subsystems deepest first, so a body outlives its children's colliders.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        for (auto c = (*it)->components_.rbegin(); c != (*it)->components_.rend(); ++c) (*c)->onDetach();
}

void Engine::destroyNow(GameObject* obj) {
    teardown(*obj);
    // behaviours_ must let go of the subtree while its memory is still valid, since both branches
    // below free it.
    std::erase_if(behaviours_, [](Behaviour* b) { return b->destroyed_; });
    if (GameObject* p = obj->parent_) {
        auto& sib = p->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [obj](auto& c) { return c.get() == obj; });
        if (it != sib.end()) sib.erase(it);  // deletes the object and its children
    } else {
        releaseRoot(obj);  // the returned owner deletes it here
    }
}

// ---------- behaviours ----------

void Engine::goLive(const std::vector<GameObject*>& roots) {
    // Works in separate passes so that when the first awake() runs, every object of the batch
    // knows its engine and has its components attached.
    std::vector<GameObject*> all;
    for (GameObject* r : roots) preOrder(*r, all);
    for (GameObject* o : all) {
        o->engine_ = this;
        o->markLive();
    }
    for (GameObject* o : all)
        for (auto& c : o->components_) {
            c->onAttach();
            if (auto* b = componentCast<Behaviour>(c.get())) registerBehaviour(*b);
        }
    for (GameObject* o : all) {
        // Behaviours on inactive objects are registered above but not woken; awake() waits until
        // the object becomes active.
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components_)
            if (auto* b = componentCast<Behaviour>(c.get())) {
                if (b->destroyed_) continue;
                awakeIfNeeded(*b);
                // Checked after awake(), which may have disabled the behaviour. A disabled
                // behaviour is still awoken but gets no onEnable().
                if (b->enabled_ && !b->destroyed_) b->onEnable();
            }
    }
}

// The order of registration is the order in which start(), fixedUpdate() and update() run.
void Engine::registerBehaviour(Behaviour& b) {
    behaviours_.push_back(&b);
    startsPending_ = true;
}

void Engine::awakeIfNeeded(Behaviour& b) {
    // Every way a behaviour comes to await its start (awoken, enabled, its object made active)
    // passes here, so the search for one is skipped until something has.
    startsPending_ = true;
    if (b.awoken_ || b.destroyed_ || !b.gameObject().activeInHierarchy()) return;
    // Set before the call, so awake() cannot run a second time if it leads back here.
    b.awoken_ = true;
    b.awake();
}

void Engine::runPendingStarts() {
    // start() may create objects whose behaviours also need starting before the next hook; what
    // comes to await a start during the pass (behind the index) leaves the flag set for the next.
    if (!startsPending_) return;
    // Cleared before the loop, so a behaviour that comes to need a start during the pass can set
    // it again.
    startsPending_ = false;
    // By index with the size read each time, because start() can append to behaviours_ and move
    // its storage.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->started_ || b->destroyed_ || !b->awoken_ || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        b->start();
    }
}

// ---------- delayed calls ----------

void Engine::scheduleCall(Behaviour& b, const std::string& operation, float delay, bool realtime) {
    // An unknown name fails here, where the mistake was made, rather than when the call falls due.
    if (!b.typeInfo().operation(operation))
        throw std::logic_error(b.typeInfo().name + ": no operation named \"" + operation + "\"");
    // Game time follows timeScale and real time does not: at a scale of 0.5, a game call with a
    // delay of 2 comes after 4 real seconds. A delay of 0 asked for in update() runs later in the
    // same frame.
    double now = realtime ? time_.realtime : time_.time;
    (realtime ? realCalls_ : gameCalls_)
        .emplace(now + delay, DelayedCall{&b, b.gameObject().id(), operation, now + delay, callSequence_++, realtime});
}

// A null operation cancels all of b's calls, on both clocks.
void Engine::cancelCalls(const Behaviour& b, const std::string* operation) {
    auto matches = [&](const auto& c) {
        return c.second.target == &b && (!operation || c.second.operation == *operation);
    };
    std::erase_if(gameCalls_, matches);
    std::erase_if(realCalls_, matches);
}

bool Engine::hasCall(const Behaviour& b, const std::string& operation) const {
    auto matches = [&](const auto& c) { return c.second.target == &b && c.second.operation == operation; };
    return std::any_of(gameCalls_.begin(), gameCalls_.end(), matches) ||
           std::any_of(realCalls_.begin(), realCalls_.end(), matches);
}

void Engine::runDelayedCalls() {
    // Only calls due when the pass begins run in it, in order of due time, then of scheduling;
    // calls they schedule wait for the next frame.
    struct Due {
        double due;
        uint64_t sequence;
        bool realtime;
    };
    // Keeps keys rather than iterators, since an operation may cancel calls and so erase entries
    // still waiting in this pass.
    std::vector<Due> due;
    for (auto it = gameCalls_.begin(); it != gameCalls_.end() && it->first <= time_.time; ++it)
        due.push_back({it->first, it->second.sequence, false});
    for (auto it = realCalls_.begin(); it != realCalls_.end() && it->first <= time_.realtime; ++it)
        due.push_back({it->first, it->second.sequence, true});
    if (due.empty()) return;
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.sequence < b.sequence; });
    for (const Due& d : due) {
        auto& calls = d.realtime ? realCalls_ : gameCalls_;
        auto [from, to] = calls.equal_range(d.due);
        auto it = std::find_if(from, to, [&](const auto& c) { return c.second.sequence == d.sequence; });
        if (it == to) continue;  // cancelled by an earlier call
        // Copied and erased before it runs, so the operation can schedule itself again or cancel
        // everything, and hasCall() no longer counts it.
        DelayedCall call = it->second;
        calls.erase(it);
        if (call.target->destroyed_) continue;
        if (const OperationInfo* op = call.target->typeInfo().operation(call.operation)) op->call(*call.target);
    }
}

// ---------- the frame ----------

// By index: a phase may create a subsystem (a first use during drawing), which grows the list.
template <class Fn>
void Engine::forEachSystem(Fn&& fn) {
    // A subsystem added during the loop is also visited in this same pass.
    for (size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i].second);
}

void Engine::frame(float realDelta) {
    time_.unscaledDeltaTime = realDelta;
    time_.realtime += realDelta;
    // Fixed here for the whole frame, so a changed timeScale takes effect in the next one. At a
    // scale of 0 update() still runs, with a deltaTime of 0, but no game time is added for fixed
    // steps.
    float scaled = realDelta * time_.timeScale;
    time_.deltaTime = scaled;
    time_.time += scaled;
    time_.frameCount++;

    {
        PhaseTimer t(stats_, FramePhase::Input);
        forEachSystem([&](Subsystem& sys) { sys.frameBegin(); });
        forEachSystem([&](Subsystem& sys) { sys.pointerPhase(); });
    }

    fixedAccumulator_ += scaled;
    // The small slack keeps 1/60 s frames from missing a step to rounding.
    while (fixedAccumulator_ + 1e-9 >= TimeState::kFixedStep) {
        // What is left over carries into later frames: with 2.5 steps accumulated, two run and
        // half a step remains.
        fixedAccumulator_ -= TimeState::kFixedStep;
        time_.inFixedStep = true;
        time_.deltaTime = TimeState::kFixedStep;
        {
            PhaseTimer t(stats_, FramePhase::Behaviours);
            runPendingStarts();
            // Taken after the starts, so behaviours registered by a fixedUpdate() wait for a later
            // pass. Indexing stays valid if the list grows.
            size_t n = behaviours_.size();
            for (size_t i = 0; i < n; ++i) {
                Behaviour* b = behaviours_[i];
                if (b->started_ && (!b->type_ || b->type_->fixedUpdates) && b->isActiveAndEnabled()) b->fixedUpdate();
            }
        }
        {
            PhaseTimer t(stats_, FramePhase::Physics);
            forEachSystem([&](Subsystem& sys) { sys.physicsStep(TimeState::kFixedStep); });
        }
        // Advanced after physics, so fixedUpdate() sees the time at which its step begins.
        time_.fixedTime += TimeState::kFixedStep;
        time_.fixedStepCount++;
        time_.inFixedStep = false;
        time_.deltaTime = scaled;
    }

    {
        PhaseTimer t(stats_, FramePhase::Behaviours);
        // Needed again because a frame may have no fixed step, and because steps may have created
        // behaviours that must start before their first update().
        runPendingStarts();
        size_t n = behaviours_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (b->started_ && (!b->type_ || b->type_->updates) && b->isActiveAndEnabled()) b->update();
        }
        // Comes after all updates, so a behaviour created by a delayed call gets its start() in
        // the next frame.
        runDelayedCalls();
    }
    {
        PhaseTimer t(stats_, FramePhase::Animation);
        forEachSystem([&](Subsystem& sys) { sys.animate(scaled); });
    }
    // The window's painter times its own draw-list and paint phases.
    forEachSystem([&](Subsystem& sys) { sys.render(); });
    {
        PhaseTimer t(stats_, FramePhase::Other);
        endOfFrame();
    }
    if (stats_) stats_->countFrame();
}

// Advances by a constant step instead of the wall clock, so the same count adds the same amount of
// time.
void Engine::runFrames(int count) {
    for (int i = 0; i < count; ++i) frame(kHeadlessFrame);
}

void Engine::endOfFrame() {
    // References are taken before anything is destroyed, since destroying one entry can free
    // another beneath it; the null test then skips it. The queue is emptied first, so a destroy()
    // made from an onDestroy() is not handled in this loop.
    std::vector<ObjectRef> queue(destroyQueue_.begin(), destroyQueue_.end());
    destroyQueue_.clear();
    for (auto& ref : queue)
        if (GameObject* o = ref.get()) destroyNow(o);
    if (!pendingScene_.empty()) {
        // A copy is needed because loadSceneNow() takes its name by reference and clears
        // pendingScene_. Clearing it first also means that a load which throws on bad data is not
        // tried again every frame.
        std::string name = pendingScene_;
        pendingScene_.clear();
        loadSceneNow(name);
    }
    forEachSystem([&](Subsystem& sys) { sys.endOfFrame(); });
}

}  // namespace vel
