/*
 * Checks that levels can be won as their data says and not in ways they shouldn't. checkLevels
 * surveys each level, and planLevel turns the survey into a list of independent runs, which
 * runJobs plays in whatever order its workers finish. Each outcome is stored at its task's index;
 * once a level has no runs left, assemble judges its slice of outcomes into one LevelResult, and
 * levels print in their listed order. Task order and the seeded random draws are what make a
 * result repeatable, so both must stay independent of the workers.
 */
#include "app/LevelChecker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <ostream>

#include "app/CheckRandom.h"
#include "app/LevelLayout.h"
#include "app/LevelRun.h"
#include "app/Replay.h"
#include "app/Workers.h"
#include "platform/DataLoader.h"
#include "platform/Engine.h"

namespace app {

using vel::Vec2;

namespace {

// Random spots keep clear of the view's edge by this much, lie above the shelf edge (a drop at or
// below it goes back to the shelf), and sit on a grid of hundredths, so that a win pasted into the
// level's data as written plays the same drops again.
constexpr float kSpotMargin = 0.3f;
constexpr float kShelfEdge = -3.5f;

// Bare places nothing and must not clear; Exact plays a solution as written and must clear; Nudge
// moves one placement by the tolerance; Jitter shifts every placement a little; Wrong must not
// clear; Accepted must clear; Shortcut tries random parts.
enum class RunKind { Bare, Exact, Nudge, Jitter, Wrong, Accepted, Shortcut };

// One planned run. Its position in the task list is also the position of its outcome, so tasks may
// not be reordered or removed once playing starts.
struct Task {
    size_t level = 0;  // index in the checked levels
    RunKind kind = RunKind::Bare;
    int index = 0;  // the solution, wrong entry, accepted shortcut or attempt
    int sub = 0;    // the nudge or the jittered run
    RunPlan plan;
};

// What one level needs for planning and judging. Its tasks are the contiguous range from first up
// to first + count; the range is empty when the survey failed.
struct LevelPlan {
    std::string name;
    LevelSurvey survey;
    LayoutResult layout;  // every screen shape
    size_t first = 0, count = 0;  // its tasks
    double surveyWall = 0;
};

std::string plural(int n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Rounds to whole percents: 0.875 becomes "88 %".
std::string percent(double share) { return std::to_string(static_cast<int>(std::lround(share * 100))) + " %"; }

// Rounds to the nearest hundredth, so 1.234 becomes 1.23.
float onGrid(double v) { return static_cast<float>(std::round(v * 100.0) / 100.0); }

std::vector<PlacementShift> jitterShifts(const CheckOptions& o, const std::string& level, int solution, int run,
                                         size_t count) {
    // The generator is seeded from the seed, level, solution and run number alone, so a run gets
    // the same shifts whichever worker plays it, and asking for more runs leaves the earlier ones
    // unchanged. The order of the draws (x, y, angle, placement by placement) is part of that:
    // changing it changes every result for a given seed.
    CheckRandom rng(o.seed, level, "jitter " + std::to_string(solution), static_cast<uint64_t>(run));
    std::vector<PlacementShift> out(count);
    for (PlacementShift& s : out) {
        s.offset = {static_cast<float>(rng.between(-kJitterReach, kJitterReach)),
                    static_cast<float>(rng.between(-kJitterReach, kJitterReach))};
        s.angle = static_cast<float>(rng.between(-kJitterTurn, kJitterTurn));
    }
    return out;
}

// A random subset of the shelf, in a random order, each part with random flips and random spots.
std::vector<PartTry> shortcutTries(const CheckOptions& o, const std::string& level, int attempt, const LevelSurvey& s) {
    CheckRandom rng(o.seed, level, "shortcut", static_cast<uint64_t>(attempt));
    const int n = static_cast<int>(s.shelf.size());
    // Leaves before below(n) would be asked for a number from an empty range.
    if (n == 0) return {};
    const int take = 1 + rng.below(n);  // the empty set is the bare run, always played
    std::vector<int> slots(static_cast<size_t>(n));
    std::iota(slots.begin(), slots.end(), 0);
    // Shuffles the slot numbers by swapping each position, from the last down, with a random one
    // at or before it. The first `take` entries are then a random subset in random order, and no
    // slot is used twice.
    for (int i = n - 1; i > 0; --i) std::swap(slots[static_cast<size_t>(i)], slots[static_cast<size_t>(rng.below(i + 1))]);
    std::vector<PartTry> out;
    for (int i = 0; i < take; ++i) {
        PartTry t;
        t.slot = slots[static_cast<size_t>(i)];
        const ShelfSlot& slot = s.shelf[static_cast<size_t>(t.slot)];
        if (slot.hFlipOption && slot.vFlipOption) {
            t.flipH = t.flipV = rng.coin();  // one press mirrors such a part both ways
        } else {
            if (slot.hFlipOption) t.flipH = rng.coin();
            if (slot.vFlipOption) t.flipV = rng.coin();
        }
        for (int k = 0; k < kSpotTries; ++k) {
            // The margin is taken off both sides before drawing. For y the lowest spot is -3.5 +
            // 0.3 = -3.2, so a part is not aimed at the shelf; in a view reaching up to 5 the
            // highest is 4.7.
            float x = onGrid(rng.between(s.view.min.x + kSpotMargin, s.view.max.x - kSpotMargin));
            float y = onGrid(rng.between(kShelfEdge + kSpotMargin, s.view.max.y - kSpotMargin));
            t.spots.push_back({x, y});
        }
        out.push_back(t);
    }
    return out;
}

// Lists a level's runs: the bare one, then for each solution its exact, nudged and jittered runs,
// then the wrong lists, the accepted shortcuts and the random attempts. Nothing is played here. It
// adds exactly one Bare task per level and one Exact task per solution, and assemble relies on
// that when it takes the front of those lists.
std::vector<Task> planLevel(const CheckOptions& o, size_t index, const LevelPlan& p) {
    std::vector<Task> tasks;
    auto add = [&](RunKind kind, int i, int sub, RunPlan plan) {
        Task t;
        t.level = index;
        t.kind = kind;
        t.index = i;
        t.sub = sub;
        t.plan = std::move(plan);
        tasks.push_back(std::move(t));
    };
    // Without shifts the placements are played where the entry puts them.
    auto placements = [](const level::SolutionEntry& e, std::vector<PlacementShift> shifts = {}) {
        RunPlan plan;
        plan.kind = RunPlan::Kind::Placements;
        plan.placements = e;
        plan.shifts = std::move(shifts);
        return plan;
    };
    const LevelSurvey& s = p.survey;
    add(RunKind::Bare, 0, 0, RunPlan{});
    for (size_t i = 0; i < s.solutions.size(); ++i) {
        const level::SolutionEntry& e = s.solutions[i];
        const int si = static_cast<int>(i);
        add(RunKind::Exact, si, 0, placements(e));
        // A tolerance of zero would only repeat the exact run four times per placement, so it gets
        // no nudges.
        if (e.tolerance > 0) {
            const Vec2 dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (size_t k = 0; k < e.placements.size(); ++k)
                for (int d = 0; d < 4; ++d) {
                    std::vector<PlacementShift> shifts(e.placements.size());
                    // The other shifts stay zero, so one placement moves at a time and a failure
                    // names the part that is too tight. Two placements with tolerance 0.1 give
                    // eight runs, each with one part 0.1 right, left, up or down.
                    shifts[k].offset = dirs[d] * e.tolerance;
                    // Placement and direction are packed into one number: placement 1 moved up (d
                    // = 2) is 1 * 4 + 2 = 6, and assemble gets the placement back as 6 / 4 = 1.
                    // Both sides must change together if the number of directions does.
                    add(RunKind::Nudge, si, static_cast<int>(k) * 4 + d, placements(e, shifts));
                }
        }
        for (int j = 0; j < o.jitter; ++j)
            add(RunKind::Jitter, si, j, placements(e, jitterShifts(o, p.name, si, j, e.placements.size())));
    }
    for (size_t i = 0; i < s.wrong.size(); ++i) add(RunKind::Wrong, static_cast<int>(i), 0, placements(s.wrong[i]));
    for (size_t i = 0; i < s.shortcuts.size(); ++i)
        add(RunKind::Accepted, static_cast<int>(i), 0, placements(s.shortcuts[i]));
    if (!s.shelf.empty())
        for (int j = 0; j < o.shortcuts; ++j) {
            RunPlan plan;
            plan.kind = RunPlan::Kind::Shortcut;
            plan.tries = shortcutTries(o, p.name, j, s);
            add(RunKind::Shortcut, j, 0, std::move(plan));
        }
    return tasks;
}

// Writes a placement in the form of the level's data. A part with a name is written as a quoted
// string, one without by its slot as a bare number, so slot 2 gives "part": 2. Flips appear only
// when set.
std::string placementJson(const level::SolutionPlacement& p) {
    std::string s = "{\"part\": " + (p.part.empty() ? std::to_string(p.slot) : "\"" + p.part + "\"") + ", \"at\": [" +
                    formatNumber(p.at.x) + ", " + formatNumber(p.at.y) + "]";
    if (p.flipH) s += ", \"flipH\": true";
    if (p.flipV) s += ", \"flipV\": true";
    return s + "}";
}

std::string placementsJson(const std::vector<level::SolutionPlacement>& list) {
    std::string s = "[";
    for (size_t i = 0; i < list.size(); ++i) s += (i ? ", " : "") + placementJson(list[i]);
    return s + "]";
}

// The template a placement puts down, by its slot when it names one.
std::string templateOf(const level::SolutionPlacement& p, const LevelSurvey& s) {
    if (!p.part.empty()) return p.part;
    // A slot outside the shelf gives an empty name instead of reading past the list.
    return p.slot >= 0 && static_cast<size_t>(p.slot) < s.shelf.size() ? s.shelf[static_cast<size_t>(p.slot)].part : "";
}

bool partTurns(const std::string& part, const LevelSurvey& s) {
    // The first shelf slot with this template answers for it; a template that isn't on the shelf
    // counts as one that does not turn.
    for (const ShelfSlot& slot : s.shelf)
        if (slot.part == part) return slot.turns;
    return false;
}

// "Plank at -0.05 1.77, Wall at 6.80 1.60 turned 2.1°": where a jittered run put the parts.
std::string jitteredPlaces(const level::SolutionEntry& e, const std::vector<PlacementShift>& shifts, const LevelSurvey& s) {
    std::string out;
    for (size_t k = 0; k < e.placements.size(); ++k) {
        const level::SolutionPlacement& p = e.placements[k];
        // A placement beyond the end of the shifts is treated as unmoved, as entries played
        // without shifts have an empty list.
        const PlacementShift shift = k < shifts.size() ? shifts[k] : PlacementShift{};
        out += (k ? ", " : "") + p.label() + " at " + formatPoint(p.at + shift.offset);
        // The angle is mentioned only for parts that turn.
        if (partTurns(templateOf(p, s), s)) {
            char turned[32];
            std::snprintf(turned, sizeof turned, " turned %.1f deg", static_cast<double>(shift.angle));
            out += turned;
        }
    }
    return out;
}

// A found win is an accepted shortcut when it puts down the same parts, flipped the same, each
// within the entry's tolerance of the entry's spot (in any order).
bool matches(const std::vector<level::SolutionPlacement>& found, const level::SolutionEntry& accepted, const LevelSurvey& s) {
    const auto& want = accepted.placements;
    if (found.size() != want.size()) return false;
    std::vector<bool> used(want.size(), false);
    // Pairs each found part with an unused entry part, going back when a choice leaves a later
    // part without a partner. Taking the first fit would not do: with tolerance 0.3 and two equal
    // planks wanted at x 0 and 0.4, a plank found at 0.2 fits both and takes 0 first, but one
    // found at -0.1 fits only 0. The search then undoes the first choice, gives 0.2 the spot at
    // 0.4, and both fit.
    auto fits = [&](const auto& self, size_t i) -> bool {
        if (i == found.size()) return true;
        for (size_t k = 0; k < want.size(); ++k) {
            if (used[k]) continue;
            const level::SolutionPlacement& a = found[i];
            const level::SolutionPlacement& b = want[k];
            if (templateOf(a, s) != templateOf(b, s) || a.flipH != b.flipH || a.flipV != b.flipV) continue;
            // The tolerance applies to x and y separately, so the allowed area is a square around
            // the spot, not a circle.
            if (std::fabs(a.at.x - b.at.x) > accepted.tolerance || std::fabs(a.at.y - b.at.y) > accepted.tolerance) continue;
            used[k] = true;
            if (self(self, i + 1)) return true;
            used[k] = false;
        }
        return false;
    };
    return fits(fits, 0);
}

// The distance is left out when closest is negative, which stands for no distance known.
std::string noClear(const RunOutcome& o) {
    return "no clear in " + std::to_string(static_cast<int>(kCheckSeconds)) + " s" +
           (o.closest >= 0 ? " (closest " + formatNumber(o.closest) + " from the goal)" : "");
}

// A shortcut found is kept as a replay, so the designer can watch it: `vellinor --replay FILE`.
std::string shortcutReplay(const std::filesystem::path& data, const CheckOptions& o, const std::string& level, int attempt,
                           const std::vector<level::SolutionPlacement>& placed) {
    level::SolutionEntry entry;
    entry.placements = placed;
    Replay replay;
    std::string why;
    // Failing to record or save returns a text saying why, which ends up in the problem's line;
    // the check itself goes on. The attempt number comes in counted from 1, so the file's name
    // agrees with the "shortcut attempt" in the report.
    if (!recordPlacements(data, level, entry, replay, why)) return "no replay: played again, " + why;
    const std::filesystem::path file =
        std::filesystem::path(o.shortcutReplays) / ("level-" + level + "-shortcut-" + std::to_string(attempt) + ".json");
    why = saveReplay(file, replay);
    return why.empty() ? "watch it: vellinor --replay " + file.string() : "no replay: " + why;
}

// Judges one level from its survey, its layout and the outcomes of its tasks. It may be called
// only when all the level's runs have their outcomes, since an outcome not yet filled in would be
// read as a real one. Each rule that is broken adds a problem and fails the level, while the text
// for the summary line grows alongside. An accepted shortcut or a win with as many parts as a
// solution is listed under found and does not fail it.
LevelResult assemble(const std::filesystem::path& dataDir, const CheckOptions& options, const LevelPlan& p,
                     const std::vector<Task>& tasks, const std::vector<RunOutcome>& outcomes) {
    LevelResult rep;
    rep.level = p.name;
    const LevelSurvey& s = p.survey;
    rep.idea = s.idea;
    for (const ShelfSlot& slot : s.shelf) rep.parts.push_back(slot.part);
    rep.wallSeconds = p.surveyWall;
    auto problem = [&](const std::string& text) {
        rep.ok = false;
        rep.problems.push_back(text);
    };
    // Reads rep.ok for PASS or FAIL, so it has to come after the last call to problem.
    auto finish = [&](const std::string& text) {
        rep.line = "level " + p.name + ": " + (rep.ok ? "PASS" : "FAIL") + "  " + text;
        return rep;
    };
    // A level whose survey failed has no tasks, so it must leave here: the code below takes the
    // front of the bare list, which would be empty.
    if (!s.error.empty()) {
        problem(s.error);
        return finish("not played");
    }
    if (!s.hasSolution) problem("the level has no \"Solution\" object with a LevelSolution");
    // Every level scene carries the ad controller, or its skip button's video never plays.
    if (!s.hasAds) problem("the level has no \"AdsScripts\" object with an AdsScripts (the skip button's video)");

    // The runs of this level, by what they are.
    std::vector<const Task*> bare, wrong, accepted, shortcut;
    // One list per solution, indexed by the task's index, so that each solution is judged with its
    // own nudges and jitters.
    std::vector<std::vector<const Task*>> exact(s.solutions.size()), nudge(s.solutions.size()), jitter(s.solutions.size());
    std::vector<const RunOutcome*> outcomeOf;
    for (size_t i = p.first; i < p.first + p.count; ++i) {
        const Task& t = tasks[i];
        const size_t si = static_cast<size_t>(t.index);
        switch (t.kind) {
            case RunKind::Bare: bare.push_back(&t); break;
            case RunKind::Exact: exact[si].push_back(&t); break;
            case RunKind::Nudge: nudge[si].push_back(&t); break;
            case RunKind::Jitter: jitter[si].push_back(&t); break;
            case RunKind::Wrong: wrong.push_back(&t); break;
            case RunKind::Accepted: accepted.push_back(&t); break;
            case RunKind::Shortcut: shortcut.push_back(&t); break;
        }
    }
    // A task's distance from the start of the list is its outcome's index. This holds only for
    // pointers into `tasks` itself, so the lists above keep addresses and not copies of tasks.
    auto result = [&](const Task* t) -> const RunOutcome& { return outcomes[static_cast<size_t>(t - tasks.data())]; };
    for (size_t i = p.first; i < p.first + p.count; ++i) {
        rep.gameSeconds += outcomes[i].gameSeconds;
        // Adds up the time of each run on top of the survey's, so with several workers the sum can
        // be longer than the time that really passed.
        rep.wallSeconds += outcomes[i].wallSeconds;
    }

    // Every screen shape: what the machine needs is seen, and clear of the panel and the shelf.
    for (const std::string& l : p.layout.problems) problem("layout: " + l);
    rep.screenShapes = std::to_string(p.layout.shapesPassed) + " of " + std::to_string(std::size(kScreenShapes));
    const std::string layoutText = p.layout.loaded ? "  shapes: " + std::to_string(p.layout.shapesPassed) + "/" +
                                                         std::to_string(std::size(kScreenShapes)) + " fit"
                                                   : "";

    std::string text;
    {
        const RunOutcome& o = result(bare.front());
        // The error is looked at before completed here and in the checks below: a run that broke
        // proves nothing about whether the level can be won.
        if (!o.error.empty()) {
            problem("bare: " + o.error);
            text = "bare: not played";
        } else if (o.completed) {
            problem("bare: the level clears with nothing placed, at " + formatNumber(o.clearSeconds) + " s");
            text = "bare: CLEARS at " + formatNumber(o.clearSeconds) + " s";
        } else {
            text = "bare: " + noClear(o);
        }
        text += layoutText;
    }

    // Starts below zero so that a solution that clears with no coins still counts as better than
    // none clearing.
    int bestCoins = -1;
    int jitterWins = 0, jitterThreeCoins = 0;
    std::string jitterSummary;
    for (size_t i = 0; i < s.solutions.size(); ++i) {
        const level::SolutionEntry& e = s.solutions[i];
        const std::string name = "solution " + std::to_string(i + 1);
        const RunOutcome& o = result(exact[i].front());
        std::string t;
        if (!o.error.empty()) {
            problem(name + ": " + o.error);
            t = "not played";
        } else if (!o.completed) {
            problem(name + ": " + noClear(o));
            t = "NO CLEAR";
        } else {
            t = "clear " + formatNumber(o.clearSeconds) + " s, " + plural(o.coins, "coin", "coins");
            bestCoins = std::max(bestCoins, o.coins);
            // Keeps the fewest coins among the solutions that clear with less than all three:
            // clears with 3, 2 and 0 coins give 0. It stays unset when each clearing solution
            // takes three.
            if (o.coins < 3 && (!rep.plainCoins || o.coins < *rep.plainCoins)) rep.plainCoins = o.coins;
            // A negative number in the data means that it makes no claim about coins.
            if (e.coins >= 0 && e.coins != o.coins)
                problem(name + ": takes " + std::to_string(o.coins) + " coins, the data says " + std::to_string(e.coins));
        }

        // Each placement moved by the tolerance in each direction must still win.
        if (o.completed && o.error.empty() && !nudge[i].empty()) {
            // Nudges are judged only when the exact run clears, as otherwise they would repeat its
            // failure. A refused drop is neither a win nor a loss and leaves the total: of eight
            // nudges with one refused and six clear, the text says "nudged 6/7 clear (1 refused)"
            // and the seventh becomes a problem.
            int tried = 0, cleared = 0, refused = 0;
            for (const Task* n : nudge[i]) {
                const RunOutcome& m = result(n);
                if (m.refused) {
                    ++refused;
                    continue;
                }
                ++tried;
                if (m.error.empty() && m.completed) {
                    ++cleared;
                    continue;
                }
                const size_t k = static_cast<size_t>(n->sub / 4);
                problem(name + ": with " + e.placements[k].label() + " at " +
                        formatPoint(e.placements[k].at + n->plan.shifts[k].offset) + " (" + formatNumber(e.tolerance) +
                        " off) it " + (m.error.empty() ? std::string("does not clear") : m.error));
            }
            t += ", nudged " + std::to_string(cleared) + "/" + std::to_string(tried) + " clear";
            if (refused > 0) t += " (" + std::to_string(refused) + " refused)";
        }

        // A hand that is a little off everywhere at once: most such runs must still win.
        if (!jitter[i].empty()) {
            const int runs = static_cast<int>(jitter[i].size());
            int refused = 0, wins = 0, three = 0;
            // Only the first loss is kept, as the example to show. Tasks are walked in planned
            // order, so it is the same run each time.
            const Task* firstLoss = nullptr;
            for (const Task* j : jitter[i]) {
                const RunOutcome& m = result(j);
                if (m.refused) {
                    ++refused;
                } else if (m.error.empty() && m.completed) {
                    ++wins;
                    if (m.coins >= 3) ++three;
                } else if (!firstLoss) {
                    firstLoss = j;
                }
            }
            // Refusals are measured against all runs but wins only against runs whose drops were
            // all taken. With 20 runs, 4 refused and 12 won, 4/20 = 20 % were refused and 12/16 =
            // 75 % clear. Each share has its own limit, so a solution can break either rule or
            // both.
            const int taken = runs - refused;
            jitterWins += wins;
            jitterThreeCoins += three;
            t += ", jitter " + std::to_string(wins) + "/" + std::to_string(taken) + " clear";
            if (refused > 0) t += " (" + std::to_string(refused) + " refused)";
            if (wins > 0) t += ", 3 coins in " + percent(static_cast<double>(three) / wins);
            jitterSummary += (jitterSummary.empty() ? "" : "; ") + std::to_string(wins) + "/" + std::to_string(taken) +
                             (taken > 0 ? " (" + percent(static_cast<double>(wins) / taken) + ")" : "") +
                             (refused > 0 ? ", " + std::to_string(refused) + " refused (" +
                                                percent(static_cast<double>(refused) / runs) + ")"
                                          : "");
            if (static_cast<double>(refused) > kJitterRefusedLimit * runs)
                problem(name + ": jitter: " + std::to_string(refused) + " of " + std::to_string(runs) +
                        " runs had a drop refused (" + percent(static_cast<double>(refused) / runs) + ", at most " +
                        percent(kJitterRefusedLimit) + "): give its spots some clearance");
            // With no run taken there is no share of wins to judge, and the test for zero also
            // keeps the division in the message from being by zero.
            if (taken > 0 && static_cast<double>(wins) < kJitterWinGoal * taken) {
                std::string example;
                if (firstLoss) {
                    const RunOutcome& m = result(firstLoss);
                    example = "; with " + jitteredPlaces(e, firstLoss->plan.shifts, s) + " it " +
                              (m.error.empty() ? std::string("does not clear") : m.error) + " (run " +
                              std::to_string(firstLoss->sub + 1) + ")";
                }
                problem(name + ": jitter: " + std::to_string(wins) + " of " + std::to_string(taken) +
                        " runs with every drop taken clear (" + percent(static_cast<double>(wins) / taken) +
                        ", at least " + percent(kJitterWinGoal) + "): the solution works only to the millimetre" + example);
            }
        }
        text += "  " + name + ": " + t;
    }
    rep.jitterText = jitterSummary;
    // Pools the wins of all solutions instead of averaging their shares: 5 of 10 wins and 30 of 30
    // wins with three coins give 35/40 = 0.875, not 0.75. Without a jittered win it stays unset.
    if (jitterWins > 0) rep.threeCoinShare = static_cast<double>(jitterThreeCoins) / jitterWins;
    // Said only when nothing has gone wrong so far, because a solution that failed to clear
    // already explains the missing coins. This makes the place of the line matter: problems added
    // above it silence it.
    if (!s.solutions.empty() && bestCoins < 3 && rep.ok) problem("no solution takes all three coins");
    for (const std::string& c : s.coinsOnGoal) problem(c);

    // What must not win: each wrong placement list is played like a solution and must not clear.
    for (const Task* w : wrong) {
        const level::SolutionEntry& e = s.wrong[static_cast<size_t>(w->index)];
        const std::string name = "wrong " + std::to_string(w->index + 1) + (e.note.empty() ? "" : " (" + e.note + ")");
        const RunOutcome& o = result(w);
        if (!o.error.empty())
            problem(name + ": " + o.error);
        else if (o.completed)
            problem(name + ": clears at " + formatNumber(o.clearSeconds) + " s");
    }
    if (!wrong.empty()) text += "  wrong: " + std::to_string(wrong.size()) + " fail";

    // Wins the designer accepts with fewer parts: each needs its reason, and must still win.
    for (const Task* a : accepted) {
        const level::SolutionEntry& e = s.shortcuts[static_cast<size_t>(a->index)];
        const std::string name = "accepted shortcut " + std::to_string(a->index + 1);
        const RunOutcome& o = result(a);
        // The missing reason is a problem of its own, whether or not the shortcut still wins.
        if (e.note.empty()) problem(name + " gives no reason: say in its \"note\" why the level may be won this way");
        if (!o.error.empty())
            problem(name + ": " + o.error);
        else if (!o.completed)
            problem(name + " (" + e.note + "): " + noClear(o) + "; it is no shortcut, so list it under \"wrong\"");
    }

    // Random parts at random spots: a win with fewer parts than every solution makes the level pointless.
    if (!shortcut.empty()) {
        // Zero stands for no count yet. Solutions of 3, 2 and 4 parts give 2; with no solutions it
        // stays 0, and then no win can be called a shortcut.
        size_t fewest = 0;
        for (const level::SolutionEntry& e : s.solutions)
            fewest = fewest == 0 ? e.placements.size() : std::min(fewest, e.placements.size());
        int wins = 0, unstarted = 0;
        for (const Task* t : shortcut) {
            const RunOutcome& o = result(t);
            const std::string name = "shortcut attempt " + std::to_string(t->index + 1);
            if (o.unstarted) {
                // A player would move the part that hides the button; the attempt proves nothing.
                ++unstarted;
                rep.found.push_back(name + " not played: " + o.error + ", with " + placementsJson(o.placed));
                continue;
            }
            if (!o.error.empty()) {
                problem(name + ": " + o.error + (o.placed.empty() ? "" : ", with " + placementsJson(o.placed)));
                continue;
            }
            if (!o.completed) continue;
            ++wins;
            const int count = static_cast<int>(o.placed.size());
            const std::string what = "clears with " + plural(count, "part", "parts") + ": " + placementsJson(o.placed);
            // With a smallest solution of 3 parts, a win with 3 is just another way through and is
            // only listed, while a win with 2 goes on to be compared with the accepted shortcuts.
            if (static_cast<size_t>(count) >= fewest || fewest == 0) {
                ++rep.otherWins;
                rep.found.push_back(name + " " + what);
                continue;
            }
            const level::SolutionEntry* ok = nullptr;
            for (const level::SolutionEntry& e : s.shortcuts)
                if (matches(o.placed, e, s)) ok = &e;
            if (ok) {
                ++rep.shortcutsAccepted;
                rep.found.push_back(name + " " + what + " (accepted: " + ok->note + ")");
            } else {
                ++rep.shortcutsFound;
                // Recording the replay plays the level once more, which is done only for wins
                // nobody has accepted.
                problem(name + " " + what + ", fewer than the smallest solution's " + std::to_string(fewest) +
                        ": a shortcut (list it under \"wrong\" and change the level, or accept it under \"shortcuts\" with a reason); " +
                        shortcutReplay(dataDir, options, p.name, t->index + 1, o.placed));
            }
        }
        text += "  shortcuts: " + std::to_string(wins) + " of " + std::to_string(shortcut.size()) + " win";
        if (rep.shortcutsFound > 0) text += " (" + std::to_string(rep.shortcutsFound) + " with fewer parts)";
        if (unstarted > 0) text += ", " + std::to_string(unstarted) + " could not start";
    }
    return finish(text);
}

// One to three digits and nothing else: "12" is a level, "Menu" and "1000" are not. It sorts the
// build order only; levels named by the user are not held to it.
bool isLevelName(const std::string& s) {
    return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Returns 0 when every level passed, 1 when a level or the whole-game goal failed, and 2 when
// there is nothing to check, a named level does not exist or the report cannot be written. An
// unknown name stops the check before any level is played.
int checkLevels(const std::filesystem::path& dataDir, const CheckOptions& options, std::ostream& out) {
    std::vector<std::string> levels = options.levels;
    {
        vel::Engine probe({dataDir});
        if (levels.empty()) {
            for (const std::string& s : probe.buildOrder())
                if (isLevelName(s) && probe.loader().sceneExists(s)) levels.push_back(s);
        } else {
            for (const std::string& s : levels)
                if (!probe.loader().sceneExists(s)) {
                    out << "vellinor: no level scene named \"" << s << "\" in " << (dataDir / "scenes").string() << "\n";
                    return 2;
                }
        }
    }
    if (levels.empty()) {
        out << "vellinor: no level scenes to check in " << (dataDir / "scenes").string() << "\n";
        return 2;
    }

    // What each level holds decides its runs; every run is then planned before any is played, so
    // the plan (and with it every result) is the same however many workers play it.
    std::vector<LevelPlan> plans(levels.size());
    std::vector<Task> tasks;
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        LevelPlan& p = plans[i];
        p.name = levels[i];
        p.survey = surveyLevel(dataDir, p.name);
        p.layout = checkLayout(dataDir, p.name);
        p.surveyWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        p.first = tasks.size();
        // A level that could not be surveyed gets no tasks but keeps its place, so it is still
        // reported as failed in its turn.
        if (p.survey.error.empty()) {
            std::vector<Task> more = planLevel(options, i, p);
            for (Task& t : more) tasks.push_back(std::move(t));
        }
        p.count = tasks.size() - p.first;
    }

    std::vector<RunOutcome> outcomes(tasks.size());
    // Runs still to come for each level, counted down as outcomes arrive; zero means the level can
    // be judged.
    std::vector<size_t> left(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) left[i] = plans[i].count;
    std::vector<LevelResult> results;
    int failedCount = 0;
    double gameSeconds = 0;
    // Levels print in order as soon as each one and every level before it is done.
    auto printReady = [&]() {
        // The number of results is also the index of the next level to print. If the third level
        // finishes before the second it waits, and the second's last run then prints both.
        while (results.size() < levels.size() && left[results.size()] == 0) {
            LevelResult rep = assemble(dataDir, options, plans[results.size()], tasks, outcomes);
            gameSeconds += rep.gameSeconds;
            if (!rep.ok) ++failedCount;
            out << rep.line << "\n";
            for (const auto& p : rep.problems) out << "    " << p << "\n";
            for (const auto& f : rep.found) out << "    found: " << f << "\n";
            out.flush();
            results.push_back(std::move(rep));
        }
    };
    // Needed before the jobs start: levels without tasks are ready already, and if no level has
    // any, no finished run would ever call this.
    printReady();
    // Outcomes travel as JSON text between the worker and the collector, so a field that assemble
    // reads must be carried by both toJson and fromJson. The collector changes outcomes, left and
    // results without a lock and so depends on being called for one run at a time.
    runJobs(
        tasks.size(), options.jobs,
        [&](size_t i) { return runLevel(dataDir, levels[tasks[i].level], tasks[i].plan).toJson(); },
        [&](size_t i, const std::string& text) {
            outcomes[i] = RunOutcome::fromJson(text);
            --left[tasks[i].level];
            printReady();
        },
        [&](size_t, const std::string& why) {
            // A crash becomes an outcome with an error, so the level still gets its full count and
            // is judged; a crashed jitter run, for example, counts as a loss.
            RunOutcome o;
            o.error = "the run crashed: " + why;
            return o.toJson();
        });

    out << "vellinor: " << plural(static_cast<int>(levels.size()), "level", "levels") << " checked, "
        << levels.size() - static_cast<size_t>(failedCount) << " passed, " << failedCount << " failed ("
        << static_cast<long>(std::lround(gameSeconds)) << " s of game time; jitter " << options.jitter << ", shortcuts "
        << options.shortcuts << ", seed " << options.seed << ")\n";
    int status = failedCount == 0 ? 0 : 1;
    // The curve of the game, over the whole game only: from level 5 on, at least half the levels
    // have a plain way through that leaves a coin for the careful.
    if (options.levels.empty()) {
        const std::string goal = plainGoal(results);
        out << "vellinor: " << goal << "\n";
        // The status hangs on these words in plainGoal's text, so rewording that message would
        // change the exit status.
        if (goal.find("NOT MET") != std::string::npos) status = 1;
    }
    if (!options.report.empty()) {
        std::string error;
        // A report that cannot be written returns 2 even when levels failed; their lines have
        // already been printed.
        if (!writeReport(dataDir, options, results, error)) {
            out << "vellinor: " << error << "\n";
            return 2;
        }
    }
    return status;
}

}  // namespace app
