/*
 * Measures a level's run in physics steps and reduces it to pose hashes that can be compared.
 * Loading a scene takes the engine's step and frame counts as bases; physics steps then look for
 * the start, sample the poses and stop at the completion, after which the frame end waits for the
 * clear screen to read the coins. The hash walks the scene tree from its roots, so the order of
 * objects counts as well as their poses.
 */
#include "app/RunWatch.h"

#include <cstring>

#include "core/LevelManager.h"
#include "platform/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace app {

using core::LevelManager;

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a over the float's four bytes, lowest first by shifting, so the machine's byte order does
// not matter. It sees bits and not values: 0.0 and -0.0 hash differently.
void mix(uint64_t& h, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= kFnvPrime;
    }
}

void hashTree(const vel::GameObject& o, uint64_t& h) {
    // Leaving here skips the whole subtree, children included.
    if (o.destroying() || !o.activeInHierarchy()) return;
    if (o.getComponent<vel::Rigidbody2D>()) {
        vel::Vec3 p = o.transform().position();
        mix(h, p.x);
        mix(h, p.y);
        mix(h, o.transform().eulerZ());
    }
    for (const auto& c : o.children()) hashTree(*c, h);
}

}  // namespace

uint64_t poseHash(const vel::Engine& engine) {
    uint64_t h = kFnvOffset;
    for (const vel::GameObject* r : engine.roots()) hashTree(*r, h);
    return h;
}

std::string hashText(uint64_t hash) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) s[static_cast<size_t>(i)] = digits[hash & 0xf];
    return s;
}

// Accepts exactly what hashText writes, so capital A to F are refused. `out` is left untouched on
// failure.
bool parseHash(const std::string& text, uint64_t& out) {
    if (text.size() != 16) return false;
    uint64_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        v = v << 4 | static_cast<uint64_t>(d);
    }
    out = v;
    return true;
}

RunWatch::RunWatch(vel::Engine& engine) : engine_(engine) { engine.system<vel::PhysicsWorld>(); }

void RunWatch::sceneLoaded() {
    vel::GameObject* manager = engine_.find("Level Manager");
    inLevel_ = manager && manager->getComponent<LevelManager>();
    base_ = engine_.time().fixedStepCount;
    baseFrame_ = engine_.time().frameCount;
    started_ = false;
    startStep_ = 0;
    trace_.clear();
    completed_ = cleared_ = false;
    completionStep_ = 0;
    completionHash_ = 0;
    coins_ = 0;
}

int RunWatch::stepsSinceSetUp() const { return static_cast<int>(engine_.time().fixedStepCount - base_); }

int RunWatch::framesSinceSetUp() const { return static_cast<int>(engine_.time().frameCount - baseFrame_); }

void RunWatch::physicsStep(float) {
    if (!inLevel_ || completed_) return;
    // The engine counts this step once every subsystem has had it.
    const int step = stepsSinceSetUp() + 1;
    // A start first seen in step 41 gives startStep_ 40, which makes that step run step 1.
    if (!started_ && LevelManager::levelStarted) {
        started_ = true;
        startStep_ = step - 1;  // the press came before this step
    }
    if (!started_ && !LevelManager::levelCompleted) return;
    const int run = started_ ? step - startStep_ : 0;
    // The completing step returns before the trace is sampled, so its hash is found only in
    // completionHash_.
    if (LevelManager::levelCompleted) {
        completed_ = true;
        completionStep_ = run;
        completionHash_ = poseHash(engine_);
        return;
    }
    if (run % kTraceEvery == 0) trace_.push_back(poseHash(engine_));
}

void RunWatch::endOfFrame() {
    // The clear's screen is the sign the clear ran (1.75 s after the completion).
    if (inLevel_ && completed_ && !cleared_ && engine_.find("Level Clear(Clone)")) {
        cleared_ = true;
        coins_ = LevelManager::coinsCollected;
    }
}

}  // namespace app
