#include "app/LevelChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>

#include "app/AppFrame.h"
#include "app/LevelLayout.h"
#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "game/Registration.h"
#include "level/LevelSolution.h"
#include "level/TargetObject.h"
#include "parts/Part.h"
#include "platform/DataError.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Services.h"
#include "services/AdsScripts.h"

namespace app {

using core::LevelManager;
using vel::Vec2;

namespace {

// A player's finger: it moves a part over this many frames, then rests on it before lifting, so
// the drop is judged on the overlaps at the part's final place (a physics step has seen it there).
constexpr int kMoveFrames = 10;
constexpr int kHoldFrames = 6;
// After a press on a flip button: long enough for the flip window (0.15 s) and an automatic undo.
constexpr int kFlipSettleFrames = 15;
// A player's hand needs a moment to get from the machine to the start button; the game relies on
// it (a placed part's grab area switches back on in the frame after its release).
constexpr int kReachStartFrames = 18;
// A drop counts as placed where the solution says when it lands this close.
constexpr float kPlacedTolerance = 0.01f;

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string point(Vec2 p) { return num(p.x) + " " + num(p.y); }

RunResult failed(const std::string& message) { return {RunStatus::Failed, 0, "", message}; }

Command pointerCommand(Op op, Vec2 at = {}, const std::string& name = {}) {
    Command c;
    c.op = op;
    c.x = at.x;
    c.y = at.y;
    c.name = name;
    return c;
}

LevelManager* levelManager(const vel::Engine& engine) {
    vel::GameObject* o = engine.find("Level Manager");
    return o ? o->getComponent<LevelManager>() : nullptr;
}

// Set-up keeps the deactivated "Solution" in `LevelManager::solution`; a scene loaded some other
// way may still hold it inactive.
const level::LevelSolution* solutionData(const vel::Engine& engine) {
    vel::GameObject* o = LevelManager::solution.get();
    if (!o) o = findAnyObject(engine, "Solution");
    return o ? o->getComponent<level::LevelSolution>() : nullptr;
}

std::string slotTemplate(const LevelManager& lm, int slot) {
    const vel::TemplateRef* all[] = {&lm.part0, &lm.part1, &lm.part2, &lm.part3, &lm.part4,
                                     &lm.part5, &lm.part6, &lm.part7, &lm.part8, &lm.part9};
    if (slot < 0 || slot >= std::min(lm.parts, 10)) return "";
    return all[slot]->name;
}

void collectParts(vel::GameObject& o, std::vector<parts::Part*>& out) {
    if (auto* p = o.getComponent<parts::Part>()) out.push_back(p);
    for (auto& c : o.children()) collectParts(*c, out);
}

std::vector<parts::Part*> allParts(const vel::Engine& engine) {
    std::vector<parts::Part*> out;
    for (vel::GameObject* r : engine.roots())
        if (!r->destroying()) collectParts(*r, out);
    return out;
}

// The shelf part set-up made for `slot`: an instance of its template whose shelf spot is the slot's.
parts::Part* shelfPart(const vel::Engine& engine, const LevelManager& lm, int slot) {
    std::string name = slotTemplate(lm, slot) + "(Clone)";
    float x = LevelManager::kSlotPositions[static_cast<size_t>(slot)];
    for (parts::Part* p : allParts(engine))
        if (p->isControlled() && p->gameObject().name == name && std::fabs(p->shelfSpot().x - p->boxShift - x) < 0.01f)
            return p;
    return nullptr;
}

// The slot a placement means: its own, or the first slot with that template not taken yet.
int resolveSlot(const LevelManager& lm, const level::SolutionPlacement& p, const std::vector<int>& taken,
                std::string& error) {
    if (p.slot >= 0) {
        if (slotTemplate(lm, p.slot).empty()) {
            error = "the shelf has no part in slot " + std::to_string(p.slot);
            return -1;
        }
        return p.slot;
    }
    bool any = false;
    for (int i = 0; i < std::min(lm.parts, 10); ++i) {
        if (slotTemplate(lm, i) != p.part) continue;
        any = true;
        if (std::find(taken.begin(), taken.end(), i) == taken.end()) return i;
    }
    error = any ? "every \"" + p.part + "\" on the shelf is placed already"
                : "the shelf has no \"" + p.part + "\" (the level's parts are part0 ... part9 of its LevelManager)";
    return -1;
}

// What a held part roughly overlaps where it stands, for a refused drop's message.
std::string overlapHint(vel::Engine& engine, parts::Part& part) {
    vel::Collider2D* own = part.gameObject().getComponent<vel::Collider2D>();
    vel::PhysicsWorld* world = engine.findSystem<vel::PhysicsWorld>();
    if (!own || !world) return "";
    vel::Bounds2D b = own->bounds();
    std::vector<std::string> names;
    for (vel::Collider2D* c : world->overlapBox(b.center(), b.size())) {
        vel::GameObject& o = c->gameObject();
        bool mine = false;
        for (const vel::GameObject* a = &o; a; a = a->parent()) mine = mine || a == &part.gameObject();
        if (mine || o.tag == "PartControls") continue;
        parts::Part* other = o.getComponent<parts::Part>();
        bool counts = o.layer == 13 || o.layer == 17 || o.name == "Control Panel(Clone)" ||
                      o.name.find("Coin") != std::string::npos ||
                      ((o.tag == "Part" || o.tag == "Goal") && !(other && other->shelved));
        if (counts && std::find(names.begin(), names.end(), o.name) == names.end()) names.push_back(o.name);
    }
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + ("\"" + n + "\"");
    return s.empty() ? "" : " near " + s;
}

}  // namespace

RunResult playSolution(vel::Engine& engine, Runner& runner, int index, const Nudge& nudge, bool* refused) {
    const level::LevelSolution* data = solutionData(engine);
    if (!data) return failed("the level has no \"Solution\" object with a LevelSolution");
    const int count = static_cast<int>(data->solutions.size());
    if (index < 0 || index >= count)
        return failed("the level has " + std::to_string(count) + " solution" + (count == 1 ? "" : "s") + ", not " +
                      std::to_string(index + 1));
    // A copy: the level's objects may change while the placements are played.
    level::SolutionEntry solution = data->solutions[static_cast<size_t>(index)];
    return playPlacements(engine, runner, solution, nudge, refused);
}

RunResult playPlacements(vel::Engine& engine, Runner& runner, const level::SolutionEntry& solution, const Nudge& nudge,
                         bool* refused) {
    auto refuse = [&](const std::string& message) {
        if (refused) *refused = true;
        return failed(message);
    };
    LevelManager* lm = levelManager(engine);
    if (!lm) return failed("the scene \"" + engine.activeSceneName() + "\" is not a level (no \"Level Manager\")");
    if (LevelManager::canvasDisplayed) return failed("a screen covers the level (click Play first)");
    if (LevelManager::levelStarted || LevelManager::levelCompleted) return failed("the machine is running: stop it first");

    vel::PointerInput& input = engine.system<vel::PointerInput>();
    std::vector<int> taken;
    for (size_t k = 0; k < solution.placements.size(); ++k) {
        const level::SolutionPlacement& placement = solution.placements[k];
        std::string error;
        int slot = resolveSlot(*lm, placement, taken, error);
        if (slot < 0) return failed("placement " + std::to_string(k + 1) + ": " + error);
        taken.push_back(slot);
        parts::Part* part = shelfPart(engine, *lm, slot);
        const std::string what = "\"" + slotTemplate(*lm, slot) + "\" (slot " + std::to_string(slot) + ")";
        if (!part) return failed(what + " is not on the shelf");
        vel::ObjectRef held(&part->gameObject());

        Vec2 target = placement.at;
        if (nudge.placement == static_cast<int>(k)) target += nudge.offset;
        Vec2 from = part->transform().position().xy();

        // Press where the part stands, as a finger would; the press must reach this part.
        RunResult r = runner.execute(pointerCommand(Op::Press, from));
        if (!r.ok()) return r;
        if (input.pressedObject() != held.get()) {
            vel::GameObject* got = input.pressedObject();
            runner.execute(pointerCommand(Op::Release));
            return failed("the press on " + what + " at " + point(from) + " landed on " +
                          (got ? "\"" + got->name + "\"" : std::string("nothing")));
        }
        for (int i = 1; i <= kMoveFrames; ++i) {
            float t = static_cast<float>(i) / kMoveFrames;
            r = runner.execute(pointerCommand(Op::Move, from + (target - from) * t));
            if (!r.ok()) {
                runner.execute(pointerCommand(Op::Release));
                return r;
            }
        }
        runner.runFrames(kHoldFrames);
        if (!held) return failed(what + " was destroyed while held");
        const int overlaps = part->collisionCount;
        const std::string hint = overlaps > 0 ? overlapHint(engine, *part) : "";
        runner.execute(pointerCommand(Op::Release));
        runner.runFrames(1);
        if (!held) return failed(what + " was destroyed at its drop");
        Vec2 now = part->transform().position().xy();
        if (!part->isUsed() || (now - target).length() > kPlacedTolerance) {
            std::string why = overlaps > 0 ? "it overlaps something" + hint : "it went back to " + point(now);
            return refuse("the drop of " + what + " at " + point(target) + " was refused: " + why);
        }

        // Flip until the part is mirrored as written; a part flips in the axes its options allow.
        const int wantH = placement.flipH ? -1 : 1, wantV = placement.flipV ? -1 : 1;
        for (int press = 0; press < 2 && (part->hFlip() != wantH || part->vFlip() != wantV); ++press) {
            if ((part->hFlip() != wantH && !part->hFlipOption) || (part->vFlip() != wantV && !part->vFlipOption) ||
                (part->hFlipOption && part->vFlipOption && placement.flipH != placement.flipV))
                return failed(what + " cannot flip " +
                              std::string(placement.flipH && placement.flipV ? "both ways"
                                          : placement.flipH                  ? "left-right only"
                                          : placement.flipV                  ? "upside down only"
                                                                             : "back") +
                              " (its template has hFlipOption " + (part->hFlipOption ? "true" : "false") +
                              ", vFlipOption " + (part->vFlipOption ? "true" : "false") + ")");
            vel::GameObject* button = part->gameObject().find("FlipButton");
            if (!button || !button->activeInHierarchy()) return failed(what + " shows no flip button");
            Vec2 at = button->transform().position().xy();
            r = runner.execute(pointerCommand(Op::Press, at));
            if (!r.ok()) return r;
            bool took = input.pressedObject() == button;
            runner.execute(pointerCommand(Op::Release));
            if (!took) return failed("the press on the flip button of " + what + " at " + point(at) + " landed elsewhere");
            runner.runFrames(kFlipSettleFrames);
            if (!held) return failed(what + " was destroyed at its flip");
            if (part->hFlip() != wantH || part->vFlip() != wantV)
                return refuse("the flip of " + what + " at " + point(target) +
                              " was undone: mirrored, it overlaps something");
        }
    }

    runner.runFrames(kReachStartFrames);
    RunResult r = runner.execute(pointerCommand(Op::Tap, {}, "CPanel Start"));
    if (!r.ok()) return r;
    if (!LevelManager::levelStarted) return failed("the start button did not start the machine");
    return {};
}

namespace {

struct Outcome {
    std::string error;    // the run could not be played as written
    bool refused = false; // a drop or flip of a nudged placement was refused
    bool completed = false;
    double clearSeconds = 0;  // from the start press to the completion
    int coins = 0;            // at the clear
    float closest = std::numeric_limits<float>::infinity();  // a target's nearest approach to a goal
    double gameSeconds = 0;
    bool hasSolution = false;
    bool hasAds = false;  // the "AdsScripts" controller the skip button's video needs
    // The level's solutions and wrong placements, as its data has them.
    std::vector<level::SolutionEntry> solutions, wrong;
};

// How near any target came to any goal collider, this frame.
float targetDistance(const vel::Engine& engine) {
    std::vector<vel::Collider2D*> goals;
    for (vel::GameObject* g : engine.findAllWithTag("Goal"))
        for (vel::Collider2D* c : g->getComponents<vel::Collider2D>())
            if (c->inSimulation()) goals.push_back(c);
    float best = std::numeric_limits<float>::infinity();
    for (parts::Part* p : allParts(engine)) {
        if (!p->targetPart && !p->gameObject().getComponent<level::TargetObject>()) continue;
        Vec2 at = p->transform().position().xy();
        for (vel::Collider2D* g : goals) {
            vel::Bounds2D b = g->bounds();
            float dx = std::max({b.min.x - at.x, 0.0f, at.x - b.max.x});
            float dy = std::max({b.min.y - at.y, 0.0f, at.y - b.max.y});
            best = std::min(best, std::sqrt(dx * dx + dy * dy));
        }
    }
    return best;
}

// One run of a level in a world of its own: fresh store, shared state, services and engine. With
// no placements it is the bare level: start pressed with nothing placed.
Outcome runLevel(const std::filesystem::path& data, const std::string& level, const level::SolutionEntry* placements,
                 const Nudge& nudge) {
    Outcome out;
    vel::PrefsStore store;
    vel::Prefs::use(&store);
    core::resetSharedState();
    vel::Log::clear();
    vel::Services::reset();
    vel::Services::install(std::make_unique<vel::DesktopLinks>(""));
    vel::Screen::setSize(1280, 720);
    try {
        vel::Engine engine({data});
        engine.system<AppFrame>();
        game::startUp(engine);
        engine.loadSceneNow(level);
        const vel::GameObject* ads = engine.find("AdsScripts");
        out.hasAds = ads && ads->getComponent<services::AdsScripts>();
        if (const level::LevelSolution* s = solutionData(engine)) {
            out.hasSolution = true;
            out.solutions = s->solutions;
            out.wrong = s->wrong;
        }
        Runner runner(engine);

        RunResult r = runner.execute(pointerCommand(Op::Click, {}, "IntroPlay"));
        if (r.ok()) {
            runner.runFrames(18);
            if (placements) {
                r = playPlacements(engine, runner, *placements, nudge, &out.refused);
            } else {
                r = runner.execute(pointerCommand(Op::Tap, {}, "CPanel Start"));
                if (r.ok() && !LevelManager::levelStarted) r = failed("the start button did not start the machine");
            }
        } else {
            r.message = "the intro's Play: " + r.message;
        }
        if (!r.ok()) {
            out.error = r.message;
        } else {
            const double started = engine.time().time;
            const int frames = static_cast<int>(std::lround(kCheckSeconds / static_cast<double>(vel::Engine::kHeadlessFrame)));
            for (int f = 0; f < frames; ++f) {
                runner.runFrames(1);
                out.closest = std::min(out.closest, targetDistance(engine));
                if (LevelManager::levelCompleted && !out.completed) {
                    out.completed = true;
                    out.clearSeconds = engine.time().time - started;
                }
                // The clear (1.75 s after completion) stores the level and shows its screen.
                if (out.completed && engine.find("Level Clear(Clone)")) break;
            }
            if (out.completed) {
                out.coins = LevelManager::coinsCollected;
                if (!engine.find("Level Clear(Clone)"))
                    out.error = "completed at " + num(out.clearSeconds) + " s, but the clear screen never came";
                else if (vel::Prefs::getInt(level) != core::kLevelCleared)
                    out.error = "the clear did not store the level as cleared";
            }
        }
        out.gameSeconds = engine.time().time;
    } catch (const vel::DataError& e) {
        out.error = std::string("data error: ") + e.what();
    }
    vel::Services::reset();
    vel::Prefs::use(nullptr);
    return out;
}

bool isLevelName(const std::string& s) {
    return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct LevelReport {
    bool ok = true;
    std::string line;
    std::vector<std::string> problems;
    double gameSeconds = 0;
};

LevelReport checkLevel(const std::filesystem::path& data, const std::string& level) {
    LevelReport rep;
    auto problem = [&](const std::string& s) {
        rep.ok = false;
        rep.problems.push_back(s);
    };

    // Every screen shape: what the machine needs is seen, and clear of the panel and the shelf.
    LayoutResult layout = checkLayout(data, level);
    for (const std::string& p : layout.problems) problem("layout: " + p);
    const std::string layoutText =
        layout.loaded ? "  shapes: " + std::to_string(layout.shapesPassed) + "/" + std::to_string(std::size(kScreenShapes)) + " fit" : "";

    Outcome bare = runLevel(data, level, nullptr, {});
    rep.gameSeconds += bare.gameSeconds;
    std::string bareText;
    if (!bare.error.empty()) {
        problem("bare: " + bare.error);
        bareText = "bare: not played";
    } else if (bare.completed) {
        problem("bare: the level clears with nothing placed, at " + num(bare.clearSeconds) + " s");
        bareText = "bare: CLEARS at " + num(bare.clearSeconds) + " s";
    } else {
        bareText = "bare: no clear in " + std::to_string(static_cast<int>(kCheckSeconds)) + " s" +
                   (std::isfinite(bare.closest) ? " (closest " + num(bare.closest) + " from the goal)" : "");
    }

    const std::vector<level::SolutionEntry>& solutions = bare.solutions;
    if (!bare.hasSolution && bare.error.find("data error") == std::string::npos)
        problem("the level has no \"Solution\" object with a LevelSolution");
    // Every level scene carries the ad controller, or its skip button's video never plays.
    if (!bare.hasAds && bare.error.find("data error") == std::string::npos)
        problem("the level has no \"AdsScripts\" object with an AdsScripts (the skip button's video)");

    std::string solText;
    int bestCoins = -1;
    for (size_t i = 0; i < solutions.size(); ++i) {
        const level::SolutionEntry& s = solutions[i];
        const std::string name = "solution " + std::to_string(i + 1);
        Outcome o = runLevel(data, level, &s, {});
        rep.gameSeconds += o.gameSeconds;
        std::string text;
        if (!o.error.empty()) {
            problem(name + ": " + o.error);
            text = "not played";
        } else if (!o.completed) {
            problem(name + ": no clear in " + std::to_string(static_cast<int>(kCheckSeconds)) + " s" +
                    (std::isfinite(o.closest) ? " (closest " + num(o.closest) + " from the goal)" : ""));
            text = "NO CLEAR";
        } else {
            text = "clear " + num(o.clearSeconds) + " s, " + std::to_string(o.coins) + " coin" + (o.coins == 1 ? "" : "s");
            bestCoins = std::max(bestCoins, o.coins);
            if (s.coins >= 0 && s.coins != o.coins)
                problem(name + ": takes " + std::to_string(o.coins) + " coins, the data says " + std::to_string(s.coins));
        }

        // Each placement moved by the tolerance in each direction must still win.
        if (o.completed && s.tolerance > 0) {
            int tried = 0, cleared = 0, refused = 0;
            const Vec2 dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (size_t k = 0; k < s.placements.size(); ++k)
                for (Vec2 d : dirs) {
                    Nudge n{static_cast<int>(k), d * s.tolerance};
                    Outcome m = runLevel(data, level, &s, n);
                    rep.gameSeconds += m.gameSeconds;
                    if (m.refused) {
                        ++refused;
                        continue;
                    }
                    ++tried;
                    if (m.error.empty() && m.completed) {
                        ++cleared;
                    } else {
                        problem(name + ": with " + s.placements[k].label() + " at " + point(s.placements[k].at + n.offset) +
                                " (" + num(s.tolerance) + " off) it " +
                                (m.error.empty() ? std::string("does not clear") : m.error));
                    }
                }
            text += ", nudged " + std::to_string(cleared) + "/" + std::to_string(tried) + " clear";
            if (refused > 0) text += " (" + std::to_string(refused) + " refused)";
        }
        solText += "  " + name + ": " + text;
    }
    if (!solutions.empty() && bestCoins < 3 && rep.ok) problem("no solution takes all three coins");

    // What must not win: each wrong placement list is played like a solution and must not clear.
    for (size_t i = 0; i < bare.wrong.size(); ++i) {
        const level::SolutionEntry& w = bare.wrong[i];
        const std::string name = "wrong " + std::to_string(i + 1) + (w.note.empty() ? "" : " (" + w.note + ")");
        Outcome o = runLevel(data, level, &w, {});
        rep.gameSeconds += o.gameSeconds;
        if (!o.error.empty())
            problem(name + ": " + o.error);
        else if (o.completed)
            problem(name + ": clears at " + num(o.clearSeconds) + " s");
    }
    if (!bare.wrong.empty()) solText += "  wrong: " + std::to_string(bare.wrong.size()) + " fail";

    rep.line = "level " + level + ": " + (rep.ok ? "PASS" : "FAIL") + "  " + bareText + layoutText + solText;
    return rep;
}

}  // namespace

int checkLevels(const std::filesystem::path& dataDir, const std::vector<std::string>& names, std::ostream& out) {
    std::vector<std::string> levels = names;
    if (levels.empty()) {
        vel::Engine probe({dataDir});
        for (const std::string& s : probe.buildOrder())
            if (isLevelName(s) && probe.loader().sceneExists(s)) levels.push_back(s);
    } else {
        vel::Engine probe({dataDir});
        for (const std::string& s : levels)
            if (!probe.loader().sceneExists(s)) {
                out << "vellinor: no level scene named \"" << s << "\" in " << (dataDir / "scenes").string() << "\n";
                return 2;
            }
    }
    if (levels.empty()) {
        out << "vellinor: no level scenes to check in " << (dataDir / "scenes").string() << "\n";
        return 2;
    }

    int failedCount = 0;
    double gameSeconds = 0;
    for (const std::string& level : levels) {
        LevelReport rep = checkLevel(dataDir, level);
        gameSeconds += rep.gameSeconds;
        if (!rep.ok) ++failedCount;
        out << rep.line << "\n";
        for (const auto& p : rep.problems) out << "    " << p << "\n";
        out.flush();
    }
    out << "vellinor: " << levels.size() << " level" << (levels.size() == 1 ? "" : "s") << " checked, "
        << levels.size() - static_cast<size_t>(failedCount) << " passed, " << failedCount << " failed ("
        << static_cast<long>(std::lround(gameSeconds)) << " s of game time)\n";
    return failedCount == 0 ? 0 : 1;
}

}  // namespace app
