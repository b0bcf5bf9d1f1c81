#include "app/Monkey.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/Runner.h"
#include "app/SolutionPlay.h"
#include "core/StoredKeys.h"
#include "platform/Component.h"
#include "platform/DataError.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UIButton.h"
#include "platform/render/UIElement.h"

namespace app {

namespace {

constexpr int kFinger = 0;

// The hang report, written from the alarm's signal handler (nothing there may allocate).
char hangMessage[160];

void onHang(int) {
    ssize_t n = ::write(STDERR_FILENO, hangMessage, std::strlen(hangMessage));
    (void)n;
    ::_exit(1);
}

void preOrder(vel::GameObject& o, std::vector<vel::GameObject*>& out) {
    out.push_back(&o);
    for (auto& c : o.children()) preOrder(*c, out);
}

bool finite(vel::Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// A place to press, in window pixels (origin top-left), and how much a player would go for it.
struct Monkey::Spot {
    vel::Vec2 px;
    uint32_t weight;
    bool touchable;  // something is there to touch (not a random point)
};

Monkey::Monkey(vel::Engine& engine, uint32_t seed)
    : engine_(engine), state_(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) << 1)), seed_(seed) {}

// splitmix64: the same numbers from the same seed on every machine and compiler.
uint32_t Monkey::next(uint32_t n) {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return n == 0 ? 0 : static_cast<uint32_t>(z % n);
}

std::vector<Monkey::Spot> Monkey::spots() const {
    std::vector<Spot> out;
    const int w = vel::Screen::width(), h = vel::Screen::height();
    auto fromYUp = [h](vel::Vec2 p) { return vel::Vec2{p.x, static_cast<float>(h) - p.y}; };
    // A dialog or the leaderboard covers everything: only its buttons take presses.
    if (auto view = vel::currentOverlay(w, h)) {
        for (const auto& b : view->buttons) out.push_back({fromYUp(b.rect.center()), 12, true});
        return out;
    }
    if (vel::RenderWorld* world = engine_.findSystem<vel::RenderWorld>()) {
        std::vector<vel::RenderWorld::UIEntry> entries;
        world->collectInterface(w, h, entries);
        for (const auto& e : entries) {
            auto* b = e.element->gameObject().getComponent<vel::UIButton>();
            if (!b || !b->isActiveAndEnabled()) continue;
            out.push_back({fromYUp(e.rect.center()), 6, true});
        }
    }
    vel::Camera* camera = vel::Camera::main();
    std::vector<vel::GameObject*> all;
    for (vel::GameObject* r : engine_.roots()) preOrder(*r, all);
    for (vel::GameObject* o : all) {
        if (!o->activeInHierarchy() || o->destroying() || !camera) continue;
        for (vel::Collider2D* c : o->getComponents<vel::Collider2D>()) {
            if (!c->inSimulation()) continue;
            vel::Vec2 centre = c->bounds().center();
            vel::Vec3 s = camera->worldToScreen({centre.x, centre.y, 0});
            vel::Vec2 px{s.x, static_cast<float>(h) - s.y};
            if (!(px.x >= 0 && px.y >= 0 && px.x <= static_cast<float>(w) && px.y <= static_cast<float>(h))) continue;
            // Parts and their buttons are what a level is played with.
            bool part = o->tag == "Part" || o->tag == "PartControls";
            out.push_back({px, part ? 8u : 3u, true});
            break;
        }
    }
    return out;
}

void Monkey::frames(int n, MonkeyReport& report) {
    for (int i = 0; i < n && !report.fault; ++i) {
        engine_.runFrames(1);
        ++report.frames;
        const std::string& scene = engine_.activeSceneName();
        if (std::find(report.scenes.begin(), report.scenes.end(), scene) == report.scenes.end())
            report.scenes.push_back(scene);
        if (report.frames % 30 == 0) {
            std::string wrong = checkWorld();
            if (!wrong.empty()) {
                report.fault = true;
                report.message = wrong;
            }
        }
    }
}

// Everything in the scene stays in the finite world: an infinity or NaN in a transform or a body
// is a fault even before it reaches Box2D's assertions.
std::string Monkey::checkWorld() const {
    std::vector<vel::GameObject*> all;
    for (vel::GameObject* r : engine_.roots()) preOrder(*r, all);
    for (vel::GameObject* o : all) {
        if (!finite(o->transform().position()) || !std::isfinite(o->transform().eulerZ()))
            return "the object \"" + o->name + "\" left the finite world";
    }
    if (vel::PhysicsWorld* world = engine_.findSystem<vel::PhysicsWorld>()) {
        for (b2Body* b = world->box2d().GetBodyList(); b; b = b->GetNext()) {
            b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(v.x) || !std::isfinite(v.y))
                return "a physics body left the finite world";
        }
    }
    return "";
}

void Monkey::act(MonkeyReport& report) {
    vel::PointerInput& input = engine_.system<vel::PointerInput>();
    const float w = static_cast<float>(vel::Screen::width()), h = static_cast<float>(vel::Screen::height());
    std::vector<Spot> targets = spots();
    bool touchable = std::any_of(targets.begin(), targets.end(), [](const Spot& s) { return s.touchable; });
    // Now and then anywhere at all: empty world, scenery, the edge of the screen.
    targets.push_back({{static_cast<float>(next(static_cast<uint32_t>(w) + 1)),
                        static_cast<float>(next(static_cast<uint32_t>(h) + 1))},
                       2,
                       false});
    uint32_t total = 0;
    for (const Spot& s : targets) total += s.weight;
    auto pick = [&]() -> vel::Vec2 {
        uint32_t r = next(total);
        for (const Spot& s : targets) {
            if (r < s.weight) {
                // Not always the exact centre: a finger lands a little off.
                float jx = static_cast<float>(static_cast<int>(next(21)) - 10);
                float jy = static_cast<float>(static_cast<int>(next(21)) - 10);
                return {std::clamp(s.px.x + jx, 0.0f, w), std::clamp(s.px.y + jy, 0.0f, h)};
            }
            r -= s.weight;
        }
        return targets.back().px;
    };
    auto anywhere = [&]() -> vel::Vec2 {
        return {static_cast<float>(next(static_cast<uint32_t>(w) + 1)),
                static_cast<float>(next(static_cast<uint32_t>(h) + 1))};
    };

    const int before = report.frames;
    uint32_t kind = next(100);
    auto press = [&](vel::Vec2 p) {
        input.pointerDown(kFinger, p);
        frames(1, report);
        ++report.presses;
        if (vel::GameObject* o = input.pressedObject()) {
            ++report.objectPresses;
            if (o->tag == "Part") ++report.partPresses;
        }
    };
    if (kind < 33) {  // tap
        vel::Vec2 p = pick();
        press(p);
        frames(static_cast<int>(next(3)), report);
        input.pointerUp(kFinger, p);
        frames(1, report);
    } else if (kind < 58) {  // drag: a part to somewhere, a camera pan, a slip off a button
        vel::Vec2 from = pick();
        vel::Vec2 to = next(2) ? pick() : anywhere();
        int steps = 3 + static_cast<int>(next(38));
        press(from);
        for (int i = 1; i <= steps && !report.fault; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            input.pointerMove(kFinger, from + (to - from) * t);
            frames(1, report);
        }
        frames(static_cast<int>(next(8)), report);  // a resting finger before letting go
        input.pointerUp(kFinger, to);
        frames(1, report);
    } else if (kind < 68) {  // double tap: the flip of a part
        vel::Vec2 p = pick();
        for (int k = 0; k < 2 && !report.fault; ++k) {
            press(p);
            input.pointerUp(kFinger, p);
            frames(1 + static_cast<int>(next(8)), report);
        }
    } else if (kind < 73) {  // a long hold
        vel::Vec2 p = pick();
        press(p);
        frames(30 + static_cast<int>(next(90)), report);
        input.pointerUp(kFinger, p);
        frames(1, report);
    } else if (kind < 76) {  // more fingers on the glass, then off again
        input.setExtraTouches(1 + static_cast<int>(next(3)));
        vel::Vec2 p = pick();
        press(p);
        frames(2 + static_cast<int>(next(20)), report);
        input.pointerUp(kFinger, p);
        input.setExtraTouches(0);
        frames(1, report);
    } else if (kind < 78) {  // now and then a level's own solution, so the clear and what follows are played too
        Runner runner(engine_);
        const uint64_t from = engine_.time().frameCount;
        (void)playSolution(engine_, runner, static_cast<int>(next(2)));  // refused when a screen covers the level
        report.frames += static_cast<int>(engine_.time().frameCount - from);
        std::string wrong = checkWorld();
        if (!wrong.empty()) {
            report.fault = true;
            report.message = wrong;
        }
    } else {  // watch the machine run, the screens fade, the delayed calls come
        frames(10 + static_cast<int>(next(230)), report);
    }
    ++report.actions;
    untouchable_ = touchable ? 0 : untouchable_ + (report.frames - before) / 60.0;
}

MonkeyReport Monkey::run(double seconds) {
    MonkeyReport report;
    const int total = static_cast<int>(std::lround(seconds * 60.0));
    std::snprintf(hangMessage, sizeof hangMessage,
                  "vellinor: monkey %u: an action took more than %u s of real time (a hang?)\n", seed_, kHangSeconds);
    struct sigaction sa {};
    sa.sa_handler = onHang;
    ::sigaction(SIGALRM, &sa, nullptr);
    // Half the seeds find every level open, so they reach the levels a new player cannot.
    if ((seed_ / 3) % 2 == 1)
        for (int n = 1; n <= core::kTotalLevels; ++n)
            if (vel::Prefs::getInt(std::to_string(n)) == core::kLevelNotUnlocked)
                vel::Prefs::setInt(std::to_string(n), core::kLevelUnlocked);
    report.scenes.push_back(engine_.activeSceneName());
    try {
        while (report.frames < total && !report.fault) {
            ::alarm(kHangSeconds);
            act(report);
            if (!report.fault && untouchable_ >= kStuckSeconds) {
                report.fault = true;
                report.message = "nothing to touch for " + std::to_string(static_cast<int>(untouchable_)) +
                                 " s on the scene \"" + engine_.activeSceneName() + "\" (stuck)";
            }
        }
    } catch (const vel::DataError& e) {
        report.fault = true;
        report.message = std::string("data error: ") + e.what();
    } catch (const std::exception& e) {
        report.fault = true;
        report.message = std::string("exception: ") + e.what();
    }
    ::alarm(0);
    if (!report.fault) report.message = "no fault";
    return report;
}

}  // namespace app
