/*
 * Plays a level's stored solution the way a player would, by sending press, move and release
 * commands through the Runner. playSolution picks the entry and playPlacements takes its
 * placements in order: each is matched to a shelf slot, dragged to its spot and flipped by
 * placePart, and pressStart then presses the start button. Only a small extra turn is written
 * straight to a part's transform. The game itself decides whether a drop or flip holds, so the
 * code runs frames and then reads the result back from the part. The first failure ends the play
 * with a message, and parts placed before it stay where they are.
 */
#include "app/SolutionPlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/LevelManager.h"
#include "level/LevelSolution.h"
#include "parts/Part.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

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
// A drop counts as placed where it was meant when it lands this close.
constexpr float kPlacedTolerance = 0.01f;

RunResult failed(const std::string& message) { return {RunStatus::Failed, 0, "", message}; }

// Builds a command that comes from no script line, so `line` stays 0 and `source` empty. A release
// is sent without a point, which leaves x and y at 0.
Command pointerCommand(Op op, Vec2 at = {}, const std::string& name = {}) {
    Command c;
    c.op = op;
    c.x = at.x;
    c.y = at.y;
    c.name = name;
    return c;
}

// Returns nullptr both when no object has that name and when the object lacks the component;
// callers report either case as a scene that is not a level.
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

// Goes depth first and adds a parent before its children, so a part nested below another part is
// found too. `out` is appended to, not cleared.
void collectParts(vel::GameObject& o, std::vector<parts::Part*>& out) {
    if (auto* p = o.getComponent<parts::Part>()) out.push_back(p);
    for (auto& c : o.children()) collectParts(*c, out);
}

// The slot a placement means: its own, or the first slot with that template not taken yet.
int resolveSlot(const LevelManager& lm, const level::SolutionPlacement& p, const std::vector<int>& taken,
                std::string& error) {
    // A slot of 0 or more wins over the part's name and only needs a template there; a negative
    // slot means the search by name below.
    if (p.slot >= 0) {
        if (slotTemplate(lm, p.slot).empty()) {
            error = "the shelf has no part in slot " + std::to_string(p.slot);
            return -1;
        }
        return p.slot;
    }
    bool any = false;
    // If slots 0 and 2 hold the same template, the first placement of it gets 0; the next finds 0
    // in `taken` and gets 2.
    for (int i = 0; i < std::min(lm.parts, 10); ++i) {
        if (slotTemplate(lm, i) != p.part) continue;
        any = true;
        if (std::find(taken.begin(), taken.end(), i) == taken.end()) return i;
    }
    // `any` tells a part that is used up from one the shelf never had, so a misspelt name gets its
    // own message.
    error = any ? "every \"" + p.part + "\" on the shelf is placed already"
                : "the shelf has no \"" + p.part + "\" (the level's parts are part0 ... part9 of its LevelManager)";
    return -1;
}

// What a held part roughly overlaps where it stands, for a refused drop's message.
std::string overlapHint(vel::Engine& engine, parts::Part& part) {
    vel::Collider2D* own = part.gameObject().getComponent<vel::Collider2D>();
    vel::PhysicsWorld* world = engine.findSystem<vel::PhysicsWorld>();
    if (!own || !world) return "";
    // The search uses the collider's bounding box, not its shape, so it can name a neighbour the
    // part does not really touch. That is enough for a hint; the refusal itself does not depend on
    // it.
    vel::Bounds2D b = own->bounds();
    std::vector<std::string> names;
    for (vel::Collider2D* c : world->overlapBox(b.center(), b.size())) {
        vel::GameObject& o = c->gameObject();
        bool mine = false;
        // Walks up from the collider's object to the root, so colliders on the held part's own
        // children are left out as well.
        for (const vel::GameObject* a = &o; a; a = a->parent()) mine = mine || a == &part.gameObject();
        if (mine || o.tag == "PartControls") continue;
        parts::Part* other = o.getComponent<parts::Part>();
        // Keeps the kinds of object worth naming. A part still on the shelf does not count through
        // its tag, though it can still count through its layer or name.
        bool counts = o.layer == 13 || o.layer == 17 || o.name == "Control Panel(Clone)" ||
                      o.name.find("Coin") != std::string::npos ||
                      ((o.tag == "Part" || o.tag == "Goal") && !(other && other->shelved));
        // Objects are told apart by name alone: two with the same name appear once in the message.
        if (counts && std::find(names.begin(), names.end(), o.name) == names.end()) names.push_back(o.name);
    }
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + ("\"" + n + "\"");
    return s.empty() ? "" : " near " + s;
}

// Without a main camera nothing counts as on screen. The far edges are excluded: on a screen 800
// wide, x = 0 is inside and x = 800 is outside.
bool onScreen(Vec2 world) {
    vel::Camera* camera = vel::Camera::main();
    if (!camera) return false;
    vel::Vec3 s = camera->worldToScreen({world.x, world.y, 0});
    return s.x >= 0 && s.y >= 0 && s.x < static_cast<float>(vel::Screen::width()) &&
           s.y < static_cast<float>(vel::Screen::height());
}

PlaceResult placeFailed(PlaceStatus status, const std::string& message) { return {status, message}; }

}  // namespace

// Two decimals are for messages only: 3.14159 becomes "3.14". Comparisons use the unrounded
// values.
std::string formatNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string formatPoint(Vec2 p) { return formatNumber(p.x) + " " + formatNumber(p.y); }

// The array order is the slot number. An empty result means no such slot: with `parts` at 4, slots
// 0 to 3 are looked up and slot 4 gives "". The cap of 10 keeps a larger `parts` from reading past
// the array.
std::string slotTemplate(const LevelManager& lm, int slot) {
    const vel::TemplateRef* all[] = {&lm.part0, &lm.part1, &lm.part2, &lm.part3, &lm.part4,
                                     &lm.part5, &lm.part6, &lm.part7, &lm.part8, &lm.part9};
    if (slot < 0 || slot >= std::min(lm.parts, 10)) return "";
    return all[slot]->name;
}

parts::Part* shelfPart(const vel::Engine& engine, const LevelManager& lm, int slot) {
    std::string name = slotTemplate(lm, slot) + "(Clone)";
    // An empty template name leaves just the suffix. Returning here also keeps an out-of-range
    // slot from being used as an index into kSlotPositions below.
    if (name == "(Clone)") return nullptr;
    float x = LevelManager::kSlotPositions[static_cast<size_t>(slot)];
    std::vector<parts::Part*> all;
    for (vel::GameObject* r : engine.roots())
        if (!r->destroying()) collectParts(*r, all);
    // The name alone cannot tell two slots with the same template apart, so the shelf position
    // decides, less the part's own shift. With a slot at x = 2, a spot at 2.5 and a shift of 0.5
    // match.
    for (parts::Part* p : all)
        if (p->isControlled() && p->gameObject().name == name && std::fabs(p->shelfSpot().x - p->boxShift - x) < 0.01f)
            return p;
    return nullptr;
}

// One of the four options is enough. For a part with none of them placePart ignores the angle it
// is given.
bool turns(const parts::Part& part) {
    return part.hFlipOption || part.vFlipOption || part.rotation || part.rotationLimit;
}

// Drags one part from the shelf to `target`, a world point, and flips it if asked, running game
// frames as it goes. PressMissed, DropRefused, FlipMissed and FlipUndone say which step the game
// did not accept; Failed covers the rest.
PlaceResult placePart(vel::Engine& engine, Runner& runner, int slot, Vec2 target, float angle, bool flipH, bool flipV) {
    LevelManager* lm = levelManager(engine);
    if (!lm) return placeFailed(PlaceStatus::Failed, "the scene \"" + engine.activeSceneName() + "\" is not a level");
    parts::Part* part = shelfPart(engine, *lm, slot);
    std::string what = "\"";
    what += slotTemplate(*lm, slot);
    what += "\" (slot " + std::to_string(slot) + ")";
    if (!part) return placeFailed(PlaceStatus::Failed, what + " is not on the shelf");
    // Any frame may destroy the part, which would leave the `part` pointer dangling. `held`
    // notices this, so it is tested after frames have run and before `part` is used again.
    vel::ObjectRef held(&part->gameObject());
    vel::PointerInput& input = engine.system<vel::PointerInput>();
    const Vec2 from = part->transform().position().xy();

    // Press where the part stands, as a finger would; the press must reach this part.
    RunResult r = runner.execute(pointerCommand(Op::Press, from));
    if (!r.ok()) return placeFailed(PlaceStatus::Failed, r.message);
    if (input.pressedObject() != held.get()) {
        vel::GameObject* got = input.pressedObject();
        // The pointer is lifted before leaving, or it would still be down when the next command
        // comes.
        runner.execute(pointerCommand(Op::Release));
        return placeFailed(PlaceStatus::PressMissed, "the press on " + what + " at " + formatPoint(from) + " landed on " +
                                                    (got ? "\"" + got->name + "\"" : std::string("nothing")));
    }
    // Counts from 1, so the first move already leaves the start and the last one, with t = 1,
    // reaches the target. From x = 0 to 5 the steps are 0.5, 1.0 and so on up to 5.
    for (int i = 1; i <= kMoveFrames; ++i) {
        float t = static_cast<float>(i) / kMoveFrames;
        r = runner.execute(pointerCommand(Op::Move, from + (target - from) * t));
        if (!r.ok()) {
            runner.execute(pointerCommand(Op::Release));
            return placeFailed(PlaceStatus::Failed, r.message);
        }
    }
    // A hand that is a little off turns the part as it sets it down; the rest lets a physics step
    // judge the turned shape.
    if (angle != 0 && turns(*part)) part->transform().rotateZ(angle);
    runner.runFrames(kHoldFrames);
    if (!held) return placeFailed(PlaceStatus::Failed, what + " was destroyed while held");
    // Both are read before the release: a refused drop sends the part back, and its surroundings
    // there would say nothing about the target.
    const int overlaps = part->collisionCount;
    const std::string hint = overlaps > 0 ? overlapHint(engine, *part) : "";
    runner.execute(pointerCommand(Op::Release));
    runner.runFrames(1);
    if (!held) return placeFailed(PlaceStatus::Failed, what + " was destroyed at its drop");
    Vec2 now = part->transform().position().xy();
    // The part must be in use and also lie where it was meant. For a target at x = 2, landing at
    // 2.005 passes and 2.02 is refused.
    if (!part->isUsed() || (now - target).length() > kPlacedTolerance) {
        std::string why = overlaps > 0 ? "it overlaps something" + hint : "it went back to " + formatPoint(now);
        return placeFailed(PlaceStatus::DropRefused,
                           "the drop of " + what + " at " + formatPoint(target) + " was refused: " + why);
    }

    // Flip until the part is mirrored as asked; a part flips in the axes its options allow.
    const int wantH = flipH ? -1 : 1, wantV = flipV ? -1 : 1;
    // -1 stands for mirrored and 1 for not mirrored. A part that already stands as asked gets no
    // press at all.
    for (int press = 0; press < 2 && (part->hFlip() != wantH || part->vFlip() != wantV); ++press) {
        // Refuses what the button cannot reach: an axis without its option, or just one axis on a
        // part that has both options, since its button turns both together. With both options,
        // flipH alone is refused while flipH with flipV goes on.
        if ((part->hFlip() != wantH && !part->hFlipOption) || (part->vFlip() != wantV && !part->vFlipOption) ||
            (part->hFlipOption && part->vFlipOption && flipH != flipV))
            return placeFailed(PlaceStatus::Failed,
                               what + " cannot flip " +
                                   std::string(flipH && flipV ? "both ways"
                                               : flipH        ? "left-right only"
                                               : flipV        ? "upside down only"
                                                              : "back") +
                                   " (its template has hFlipOption " + (part->hFlipOption ? "true" : "false") +
                                   ", vFlipOption " + (part->vFlipOption ? "true" : "false") + ")");
        vel::GameObject* button = part->gameObject().find("FlipButton");
        if (!button || !button->activeInHierarchy()) return placeFailed(PlaceStatus::Failed, what + " shows no flip button");
        Vec2 at = button->transform().position().xy();
        // Near the screen's edge the button may lie beyond it: no finger can flip the part there.
        if (!onScreen(at))
            return placeFailed(PlaceStatus::FlipUndone, "the flip button of " + what + " at " + formatPoint(target) +
                                                            " lies off the screen, at " + formatPoint(at));
        r = runner.execute(pointerCommand(Op::Press, at));
        if (!r.ok()) return placeFailed(PlaceStatus::Failed, r.message);
        // The pressed object has to be read between press and release. Its name is copied at once,
        // so the message does not need the object afterwards.
        vel::GameObject* got = input.pressedObject();
        const std::string gotName = got && got != button ? got->name : "";
        runner.execute(pointerCommand(Op::Release));
        if (got != button)
            return placeFailed(PlaceStatus::FlipMissed, "the press on the flip button of " + what + " at " +
                                                            formatPoint(at) + " landed on " +
                                                            (gotName.empty() ? std::string("nothing") : "\"" + gotName + "\""));
        runner.runFrames(kFlipSettleFrames);
        if (!held) return placeFailed(PlaceStatus::Failed, what + " was destroyed at its flip");
        // Checked only after the settling frames; straight after the press a flip the game is
        // about to undo would still look done.
        if (part->hFlip() != wantH || part->vFlip() != wantV)
            return placeFailed(PlaceStatus::FlipUndone, "the flip of " + what + " at " + formatPoint(target) +
                                                            " was undone: mirrored, it overlaps something");
    }
    return {};
}

// `index` counts from 0 while messages count from 1: with two solutions, index 2 reports "the
// level has 2 solutions, not 3".
RunResult playSolution(vel::Engine& engine, Runner& runner, int index, const std::vector<PlacementShift>& shifts,
                       bool* refused) {
    const level::LevelSolution* data = solutionData(engine);
    if (!data) return failed("the level has no \"Solution\" object with a LevelSolution");
    const int count = static_cast<int>(data->solutions.size());
    if (index < 0 || index >= count)
        return failed("the level has " + std::to_string(count) + " solution" + (count == 1 ? "" : "s") + ", not " +
                      std::to_string(index + 1));
    // A copy: the level's objects may change while the placements are played.
    level::SolutionEntry solution = data->solutions[static_cast<size_t>(index)];
    return playPlacements(engine, runner, solution, shifts, refused);
}

// `shifts` goes by placement number and may be shorter than the placements; the rest use a default
// PlacementShift. `refused` may be null and is never set to false here, so the caller must clear
// it first.
RunResult playPlacements(vel::Engine& engine, Runner& runner, const level::SolutionEntry& solution,
                         const std::vector<PlacementShift>& shifts, bool* refused) {
    LevelManager* lm = levelManager(engine);
    if (!lm) return failed("the scene \"" + engine.activeSceneName() + "\" is not a level (no \"Level Manager\")");
    // These checks are made once, before the first part is touched; placePart does not repeat
    // them.
    if (LevelManager::canvasDisplayed) return failed("a screen covers the level (click Play first)");
    if (LevelManager::levelStarted || LevelManager::levelCompleted) return failed("the machine is running: stop it first");

    std::vector<int> taken;
    for (size_t k = 0; k < solution.placements.size(); ++k) {
        const level::SolutionPlacement& placement = solution.placements[k];
        std::string error;
        int slot = resolveSlot(*lm, placement, taken, error);
        if (slot < 0) return failed("placement " + std::to_string(k + 1) + ": " + error);
        // Slots given by number are recorded too, so a later placement by name passes over them.
        taken.push_back(slot);
        PlacementShift shift = k < shifts.size() ? shifts[k] : PlacementShift{};
        PlaceResult placed =
            placePart(engine, runner, slot, placement.at + shift.offset, shift.angle, placement.flipH, placement.flipV);
        if (placed.ok()) continue;
        // Only outcomes that depend on where the part was put set `refused`. A missed press on the
        // shelf or a plain failure leaves it alone, so the caller can tell the two apart.
        if ((placed.status == PlaceStatus::DropRefused || placed.status == PlaceStatus::FlipUndone ||
             placed.status == PlaceStatus::FlipMissed) &&
            refused)
            *refused = true;
        return failed(placed.message);
    }
    return pressStart(engine, runner);
}

// The waiting frames run before the button is looked up, so the lookup sees the level as it is
// after the wait.
RunResult pressStart(vel::Engine& engine, Runner& runner) {
    runner.runFrames(kReachStartFrames);
    vel::GameObject* start = engine.find("CPanel Start");
    if (!start) return failed("the level shows no start button (\"CPanel Start\")");
    // A press at the button's middle, as a finger would; something in front of it takes the press.
    vel::ObjectRef button(start);
    RunResult r = runner.execute(pointerCommand(Op::Press, start->transform().position().xy()));
    if (!r.ok()) return r;
    vel::GameObject* got = engine.system<vel::PointerInput>().pressedObject();
    // Stays empty when the press hit nothing, not just when it hit the button; that case is caught
    // by the levelStarted check below.
    const std::string took = got && got != button.get() ? got->name : "";
    r = runner.execute(pointerCommand(Op::Release));
    if (!r.ok()) return r;
    if (!took.empty()) return failed("the press on the start button landed on \"" + took + "\"");
    // No frames are run after the release here, so the flag must already be set when that command
    // returns.
    if (!LevelManager::levelStarted) return failed("the start button did not start the machine");
    return {};
}

}  // namespace app
