/*
 * Plays one level in a world of its own through the game's input commands and hands back plain
 * values. A LevelWorld loads the scene and closes the intro; runLevel then carries out the plan,
 * starts the machine and steps it frame by frame until the clear screen shows or kCheckSeconds are
 * over. surveyLevel opens the same kind of world but only reads what the level offers, without
 * starting it. A RunOutcome can be turned into JSON text and back, and a failure, a DataError
 * included, is returned as error text in the result.
 */
#include "app/LevelRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/AppFrame.h"
#include "app/Runner.h"
#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "game/Registration.h"
#include "level/TargetObject.h"
#include "parts/Part.h"
#include "platform/DataError.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/input/Screen.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"
#include "services/AdsScripts.h"

namespace app {

using core::LevelManager;
using vel::Vec2;

namespace {

// The intro's Play, then the moment its screen takes to go before a finger reaches the level.
constexpr int kIntroCloseFrames = 18;

Command command(Op op, const std::string& name = {}) {
    Command c;
    c.op = op;
    c.name = name;
    return c;
}

// Lists the object before its children and includes inactive ones; callers that care about
// activity test it themselves.
void walk(vel::GameObject& o, std::vector<vel::GameObject*>& out) {
    out.push_back(&o);
    for (auto& c : o.children()) walk(*c, out);
}

// A root that is being destroyed is left out together with everything below it.
std::vector<vel::GameObject*> everyObject(const vel::Engine& engine) {
    std::vector<vel::GameObject*> out;
    for (vel::GameObject* r : engine.roots())
        if (!r->destroying()) walk(*r, out);
    return out;
}

// A target has to be a part: a TargetObject on an object without a Part does not count.
bool isTarget(const vel::GameObject& o) {
    const parts::Part* p = o.getComponent<parts::Part>();
    return p && (p->targetPart || o.getComponent<level::TargetObject>());
}

// The level's targets and goal colliders, found once and refreshed now and then: looking through
// every object each frame was most of a checker run's time.
class TargetWatch {
public:
    explicit TargetWatch(const vel::Engine& engine) : engine_(engine) {}

    // How near any target comes to any goal collider, this frame; infinite without either.
    float distance() {
        // The counter starts at 0, so the first call fills the lists before they are used; later
        // refreshes come on calls 15, 30 and so on, counted from 0.
        if (frames_++ % kRefreshFrames == 0) refresh();
        float best = std::numeric_limits<float>::infinity();
        for (const vel::ObjectRef& t : targets_) {
            const vel::GameObject* o = t.get();
            // Up to 14 calls pass between refreshes, so an object may have gone since it was
            // listed.
            if (!o || o->destroying()) continue;
            Vec2 at = o->transform().position().xy();
            for (const vel::ObjectRef& g : goals_) {
                const vel::GameObject* goal = g.get();
                if (!goal || goal->destroying()) continue;
                for (vel::Collider2D* c : goal->getComponents<vel::Collider2D>()) {
                    if (!c->inSimulation()) continue;
                    vel::Bounds2D b = c->bounds();
                    // Distance from a point to a box, axis by axis: for a box from x 2 to 4, a
                    // target at 1 gives 1 and a target at 3 gives 0. A target inside the box is at
                    // distance 0. The target counts by its position, not by its outline.
                    float dx = std::max({b.min.x - at.x, 0.0f, at.x - b.max.x});
                    float dy = std::max({b.min.y - at.y, 0.0f, at.y - b.max.y});
                    best = std::min(best, std::sqrt(dx * dx + dy * dy));
                }
            }
        }
        return best;
    }

private:
    // Often enough that a target made during the run (none of today's levels makes one) is soon seen.
    static constexpr int kRefreshFrames = 15;

    void refresh() {
        targets_.clear();
        goals_.clear();
        for (vel::GameObject* o : everyObject(engine_))
            if (isTarget(*o)) targets_.emplace_back(o);
        for (vel::GameObject* g : engine_.findAllWithTag("Goal")) goals_.emplace_back(g);
    }

    const vel::Engine& engine_;
    std::vector<vel::ObjectRef> targets_, goals_;
    int frames_ = 0;
};

// While a is empty its corners mean nothing and must not be mixed in, so b is taken whole.
vel::Bounds2D unite(const vel::Bounds2D& a, const vel::Bounds2D& b, bool aEmpty) {
    if (aEmpty) return b;
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)}, {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

// What a goal takes up: the shapes of its whole object (a basket, not only the zone inside it),
// leaving out the part controls, which are not there in a run. Its pictures are not: they carry
// a margin for the outline and the shadow.
bool goalBox(vel::GameObject& goal, vel::Bounds2D& out) {
    std::vector<vel::GameObject*> objects;
    // Starts at the root, since the goal's own object may be just the zone inside a basket.
    walk(*goal.root(), objects);
    bool empty = true;
    for (vel::GameObject* o : objects) {
        if (!o->activeInHierarchy() || o->tag == "PartControls") continue;
        for (vel::Collider2D* c : o->getComponents<vel::Collider2D>())
            if (c->inSimulation()) {
                out = unite(out, c->bounds(), empty);
                empty = false;
            }
    }
    // False when no collider is in the simulation; `out` is then untouched and must not be used.
    return !empty;
}

// Coins that sit on a goal, or just over its mouth where every target passes on its way in: such a
// coin comes with every clear and rewards nothing.
std::vector<std::string> coinsOnGoal(const vel::Engine& engine) {
    // The height of the tallest collider of any target. Without a target it stays 0, and only the
    // goal's own box is tested.
    float targetHeight = 0;
    for (vel::GameObject* o : everyObject(engine)) {
        if (!isTarget(*o)) continue;
        for (vel::Collider2D* c : o->getComponents<vel::Collider2D>()) targetHeight = std::max(targetHeight, c->bounds().size().y);
    }
    std::vector<std::string> out;
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "Coin" + std::to_string(i) + "(Clone)";
        vel::GameObject* coin = engine.find(name);
        if (!coin) continue;
        Vec2 centre = coin->transform().position().xy();
        // A coin without a circle collider keeps radius 0 and is never reported, since no squared
        // distance is below 0.
        float radius = 0;
        if (auto* c = coin->getComponent<vel::CircleCollider2D>()) {
            vel::Bounds2D b = c->bounds();
            centre = b.center();
            // The spin animates the coin's width, never its height.
            radius = std::max(b.size().x, b.size().y) * 0.5f;
        }
        for (vel::GameObject* goal : engine.findAllWithTag("Goal")) {
            vel::Bounds2D box;
            if (!goalBox(*goal, box)) continue;
            // Only the top is raised. With a goal up to y 1 and a target 0.8 high, the box ends at
            // 1.8: a coin of radius 0.3 straight above at y 2.0 is 0.2 away and gets reported,
            // while one at 2.2 is 0.4 away and passes.
            box.max.y += targetHeight;
            float dx = std::max({box.min.x - centre.x, 0.0f, centre.x - box.max.x});
            float dy = std::max({box.min.y - centre.y, 0.0f, centre.y - box.max.y});
            // Compares squares, which saves the root. A coin that just touches the box does not
            // lie on it.
            if (dx * dx + dy * dy >= radius * radius) continue;
            out.push_back("coin " + std::to_string(i) + " at " + formatPoint(centre) + " lies on the goal \"" +
                          goal->root()->name + "\" (or within a target's height over it): every clear takes it, so it rewards nothing");
            // One goal is enough, so a coin is reported once at most.
            break;
        }
    }
    return out;
}

// A shortcut attempt: each part at its spots in turn, until the game takes one.
RunResult playTries(vel::Engine& engine, Runner& runner, const std::vector<PartTry>& tries,
                    std::vector<level::SolutionPlacement>& placed, bool& unstarted) {
    vel::GameObject* manager = engine.find("Level Manager");
    LevelManager* lm = manager ? manager->getComponent<LevelManager>() : nullptr;
    if (!lm) return {RunStatus::Failed, 0, "", "the scene is not a level (no \"Level Manager\")"};
    for (const PartTry& t : tries) {
        for (Vec2 spot : t.spots) {
            PlaceResult r = placePart(engine, runner, t.slot, spot, 0, t.flipH, t.flipV);
            // On to the next spot. A part refused at all its spots is left out, and the attempt
            // goes on with the other parts.
            if (r.status == PlaceStatus::DropRefused) continue;
            // Another placed part covers this one on the shelf: a player would leave it.
            if (r.status == PlaceStatus::PressMissed) break;
            // Any other failure ends the attempt with its message, leaving `unstarted` as the
            // caller set it.
            if (r.status == PlaceStatus::Failed) return {RunStatus::Failed, 0, "", r.message};
            // A flip no finger can make there: the attempt is not one a player could play.
            if (r.status == PlaceStatus::FlipMissed) {
                unstarted = true;
                return {RunStatus::Failed, 0, "", r.message};
            }
            level::SolutionPlacement p;
            p.part = slotTemplate(*lm, t.slot);
            p.slot = t.slot;  // two parts of one template: the one it was
            p.at = spot;
            // The flips are read back from the part itself and not copied from the try, so the
            // record tells how the part really stands.
            if (parts::Part* part = shelfPart(engine, *lm, t.slot)) {
                p.flipH = part->hFlip() < 0;
                p.flipV = part->vFlip() < 0;
            }
            // Holds only the parts the game took, in the order they were placed, so the attempt
            // can be repeated from this list.
            placed.push_back(p);
            break;
        }
    }
    // Reached even when no part was taken; the machine is then started bare.
    RunResult r = pressStart(engine, runner);
    unstarted = !r.ok();
    return r;
}

}  // namespace

// Points the process-wide preferences, shared state, log, services and screen at a clean start, so
// it has to exist before the engine does. Two sandboxes must not live at once, because the later
// one takes over the store and either destructor clears it for both. The fixed screen size keeps a
// run independent of what the process set before.
Sandbox::Sandbox() {
    vel::Prefs::use(&store_);
    core::resetSharedState();
    vel::Log::clear();
    vel::Services::reset();
    vel::Services::install(std::make_unique<vel::DesktopLinks>(""));
    vel::Screen::setSize(1280, 720);
}

// The body runs before the members go, so Prefs stops pointing at store_ while store_ still
// exists.
Sandbox::~Sandbox() {
    vel::Services::reset();
    vel::Prefs::use(nullptr);
}

LevelWorld::LevelWorld(const std::filesystem::path& data, const std::string& level) {
    // A throw from here on lets the engine, then the sandbox, go as the members they are.
    engine_ = std::make_unique<vel::Engine>(vel::EngineConfig{data});
    engine_->system<AppFrame>();
    game::startUp(*engine_);
    engine_->loadSceneNow(level);
    runner_ = std::make_unique<Runner>(*engine_);
    // A failed press is kept as introError_ and not thrown: the world stays usable, and
    // surveyLevel still reads the level from it.
    RunResult r = runner_->execute(command(Op::Click, "IntroPlay"));
    if (r.ok())
        runner_->runFrames(kIntroCloseFrames);
    else
        introError_ = "the intro's Play: " + r.message;
}

// The runner was built on the engine and must go before it. The sandbox follows as a member, so
// the engine shuts down with its services and store still in place.
LevelWorld::~LevelWorld() {
    runner_.reset();
    engine_.reset();
}

RunOutcome runLevel(const std::filesystem::path& data, const std::string& level, const RunPlan& plan) {
    const auto wallStart = std::chrono::steady_clock::now();
    RunOutcome out;
    try {
        LevelWorld world(data, level);
        vel::Engine& engine = world.engine();
        Runner& runner = world.runner();
        RunResult r;
        if (!world.introError().empty()) {
            // With the intro still up no plan is tried, and its message becomes the outcome's
            // error.
            r = {RunStatus::Failed, 0, "", world.introError()};
        } else if (plan.kind == RunPlan::Kind::Placements) {
            // A refused drop is passed out through its own flag, which lets it be told apart from
            // a run that was played and lost.
            r = playPlacements(engine, runner, plan.placements, plan.shifts, &out.refused);
        } else if (plan.kind == RunPlan::Kind::Shortcut) {
            r = playTries(engine, runner, plan.tries, out.placed, out.unstarted);
        } else {
            // The bare run: nothing is placed. The tap can succeed as an input and still not start
            // the machine, so levelStarted is tested as well.
            r = runner.execute(command(Op::Tap, "CPanel Start"));
            if (r.ok() && !LevelManager::levelStarted) r = {RunStatus::Failed, 0, "", "the start button did not start the machine"};
        }
        if (!r.ok()) {
            out.error = r.message;
        } else {
            float closest = std::numeric_limits<float>::infinity();
            TargetWatch watch(engine);
            // Taken after the start, so clearSeconds leaves out the intro and the time spent
            // placing parts.
            const double started = engine.time().time;
            // Rounded, not cut: 20 s in frames of 0.02 s should be 1000 frames, and a quotient of
            // 999.9999 would lose the last one.
            const int frames = static_cast<int>(std::lround(kCheckSeconds / static_cast<double>(vel::Engine::kHeadlessFrame)));
            for (int f = 0; f < frames; ++f) {
                runner.runFrames(1);
                // The smallest distance over the whole run, not the one at its end, so a near miss
                // still shows.
                closest = std::min(closest, watch.distance());
                // Only the first frame that sees the completion sets the time; the loop then goes
                // on, waiting for the clear screen.
                if (LevelManager::levelCompleted && !out.completed) {
                    out.completed = true;
                    out.clearSeconds = engine.time().time - started;
                }
                // The clear (1.75 s after completion) stores the level and shows its screen.
                if (out.completed && engine.find("Level Clear(Clone)")) break;
            }
            // Without a target or a goal the distance is infinite, and out.closest keeps its
            // default. JSON has no infinity: nlohmann::json would write null, and fromJson would
            // fail to read it as a number.
            if (std::isfinite(closest)) out.closest = closest;
            if (out.completed) {
                out.coins = LevelManager::coinsCollected;
                // From here `completed` can be true with an error set as well: the machine did its
                // work, but the clear did not go through to its screen or its stored state.
                if (!engine.find("Level Clear(Clone)"))
                    out.error = "completed at " + formatNumber(out.clearSeconds) + " s, but the clear screen never came";
                else if (vel::Prefs::getInt(level) != core::kLevelCleared)
                    out.error = "the clear did not store the level as cleared";
            }
        }
        // Set for runs that failed to start too; a DataError skips it.
        out.gameSeconds = engine.time().time;
    } catch (const vel::DataError& e) {
        out.error = std::string("data error: ") + e.what();
    }
    // The world was destroyed at the end of the try block, so this covers loading and shutting
    // down as well as the play.
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return out;
}

// The keys are shorter than some of the fields ("clear" for clearSeconds, "game" for gameSeconds)
// and must match those in fromJson. A new field has to be added in both.
std::string RunOutcome::toJson() const {
    nlohmann::json j = {{"error", error},   {"refused", refused}, {"unstarted", unstarted},         {"completed", completed},
                        {"clear", clearSeconds}, {"coins", coins},        {"closest", closest},
                        {"game", gameSeconds},   {"wall", wallSeconds}};
    nlohmann::json list = nlohmann::json::array();
    for (const level::SolutionPlacement& p : placed)
        list.push_back({{"part", p.part}, {"slot", p.slot}, {"at", {p.at.x, p.at.y}}, {"flipH", p.flipH}, {"flipV", p.flipV}});
    j["placed"] = list;
    return j.dump();
}

// Reads with at(), which throws on a missing key, so a cut-off text or a lost field ends in the
// catch below and is not filled with a default.
RunOutcome RunOutcome::fromJson(const std::string& text) {
    RunOutcome o;
    try {
        nlohmann::json j = nlohmann::json::parse(text);
        o.error = j.at("error").get<std::string>();
        o.refused = j.at("refused").get<bool>();
        o.unstarted = j.at("unstarted").get<bool>();
        o.completed = j.at("completed").get<bool>();
        o.clearSeconds = j.at("clear").get<double>();
        o.coins = j.at("coins").get<int>();
        o.closest = j.at("closest").get<double>();
        o.gameSeconds = j.at("game").get<double>();
        o.wallSeconds = j.at("wall").get<double>();
        for (const auto& p : j.at("placed")) {
            level::SolutionPlacement s;
            s.part = p.at("part").get<std::string>();
            s.slot = p.at("slot").get<int>();
            // Position is a two-element array, x before y, as toJson writes it.
            s.at = {p.at("at").at(0).get<float>(), p.at("at").at(1).get<float>()};
            s.flipH = p.at("flipH").get<bool>();
            s.flipV = p.at("flipV").get<bool>();
            o.placed.push_back(s);
        }
    } catch (const nlohmann::json::exception& e) {
        // Drops whatever was read before the fault, so half a result never stands beside the
        // error.
        o = RunOutcome{};
        o.error = std::string("the run's result came back garbled (") + e.what() + ")";
    }
    return o;
}

LevelSurvey surveyLevel(const std::filesystem::path& data, const std::string& level) {
    LevelSurvey s;
    try {
        LevelWorld world(data, level);
        vel::Engine& engine = world.engine();
        // Noted without stopping: the rest of the survey needs only the loaded scene.
        if (!world.introError().empty()) s.error = world.introError();
        const vel::GameObject* ads = engine.find("AdsScripts");
        s.hasAds = ads && ads->getComponent<services::AdsScripts>();
        // An empty reference in the manager is made up for by a search by name. When that finds
        // nothing either, hasSolution keeps its default.
        vel::GameObject* solution = LevelManager::solution.get();
        if (!solution) solution = findAnyObject(engine, "Solution");
        if (const level::LevelSolution* ls = solution ? solution->getComponent<level::LevelSolution>() : nullptr) {
            s.hasSolution = true;
            s.idea = ls->idea;
            s.solutions = ls->solutions;
            s.wrong = ls->wrong;
            s.shortcuts = ls->shortcuts;
        }
        if (vel::GameObject* manager = engine.find("Level Manager"))
            if (LevelManager* lm = manager->getComponent<LevelManager>())
                for (int slot = 0; slot < std::min(lm->parts, 10); ++slot) {
                    // Every slot gets an entry, also when no part is found for it, so an index
                    // into s.shelf is the slot number.
                    ShelfSlot entry;
                    entry.part = slotTemplate(*lm, slot);
                    if (parts::Part* p = shelfPart(engine, *lm, slot)) {
                        entry.hFlipOption = p->hFlipOption;
                        entry.vFlipOption = p->vFlipOption;
                        entry.turns = turns(*p);
                    }
                    s.shelf.push_back(entry);
                }
        if (vel::Camera* camera = vel::Camera::main()) {
            Vec2 c = camera->transform().position().xy();
            // orthographicSize is half the view's height, while visibleWidth is the full width: a
            // size of 5 and a width of 16 give a view 8 to each side and 5 up and down.
            Vec2 half{camera->visibleWidth() * 0.5f, camera->orthographicSize};
            s.view = {c - half, c + half};
        }
        // Looked at with the machine not started, so targets and coins are where the level sets
        // them.
        s.coinsOnGoal = coinsOnGoal(engine);
    } catch (const vel::DataError& e) {
        // Whatever was read before the throw stays in the survey beside the error.
        s.error = std::string("data error: ") + e.what();
    }
    return s;
}

}  // namespace app
