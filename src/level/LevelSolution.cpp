/*
 * Turns the designer's JSON into solution and placement values, and reports malformed data under
 * the key where it stands. The lists named in `describe` hold entries; reading an entry's
 * "placements" leads on to the placement reader. Both readers take keys in whatever order they
 * come, check each value as it is read, and test for required keys once the loop is done.
 */
#include "level/LevelSolution.h"

#include <nlohmann/json.hpp>

#include "platform/JsonInput.h"

namespace level {

void LevelSolution::describe(vel::Describe<LevelSolution>& d) {
    d.field("idea", &LevelSolution::idea)
        .field("solutions", &LevelSolution::solutions)
        .field("wrong", &LevelSolution::wrong)
        .field("shortcuts", &LevelSolution::shortcuts);
}

std::string SolutionPlacement::label() const { return part.empty() ? "slot " + std::to_string(slot) : part; }

namespace {

// Errors name the key inside the field, so a designer finds the line: solutions: "flipH": ...
vel::LoadContext inKey(const vel::LoadContext& ctx, const std::string& key) {
    // Working on a copy leaves the caller's path alone, so sibling keys do not pile up: from
    // `solutions`, "note" gives `solutions.note` and then "coins" gives `solutions.coins`.
    vel::LoadContext c = ctx;
    c.field = ctx.field + "." + key;
    return c;
}

void requireObject(const vel::Json& j, const char* what, vel::LoadContext& ctx) {
    if (!j.is_object()) ctx.fail(std::string("expected ") + what + " as {...}, found " + vel::jsonExcerpt(j));
}

}  // namespace

void readField(const vel::Json& j, SolutionPlacement& out, vel::LoadContext& ctx) {
    requireObject(j, "a placement", ctx);
    // Presence is tracked apart from the values, since a field left at its default looks the same
    // as one written on purpose.
    bool hasPart = false, hasAt = false;
    for (const auto& [key, value] : j.items()) {
        vel::LoadContext c = inKey(ctx, key);
        if (key == "part") {
            hasPart = true;
            // Only one of `slot` and `part` is filled, and the other keeps its default, which is
            // how `label()` tells them apart. A number written as 2.0 is not an integer in JSON
            // terms and ends in the last branch.
            if (value.is_number_integer()) {
                vel::readField(value, out.slot, c);
                if (out.slot < 0 || out.slot > 9) c.fail("a shelf slot is 0 to 9, found " + vel::jsonExcerpt(value));
            } else if (value.is_string()) {
                vel::readField(value, out.part, c);
                if (out.part.empty()) c.fail("the template name is empty");
            } else {
                c.fail("expected a shelf slot (0 to 9) or a part template's name, found " + vel::jsonExcerpt(value));
            }
        } else if (key == "at") {
            hasAt = true;
            vel::readField(value, out.at, c);
        } else if (key == "flipH") {
            vel::readField(value, out.flipH, c);
        } else if (key == "flipV") {
            vel::readField(value, out.flipV, c);
        } else {
            // A misspelt key such as "fliph" is reported here; ignored, it would leave `flipH`
            // false with no sign why.
            c.fail("unknown key of a placement (it has \"part\", \"at\", \"flipH\", \"flipV\")");
        }
    }
    if (!hasPart) ctx.fail("a placement needs \"part\": a shelf slot or a template name");
    if (!hasAt) ctx.fail("a placement needs \"at\": [x, y]");
}

void readField(const vel::Json& j, SolutionEntry& out, vel::LoadContext& ctx) {
    requireObject(j, "a solution", ctx);
    bool hasPlacements = false;
    for (const auto& [key, value] : j.items()) {
        vel::LoadContext c = inKey(ctx, key);
        if (key == "note") {
            vel::readField(value, out.note, c);
        } else if (key == "placements") {
            hasPlacements = true;
            vel::readField(value, out.placements, c);
        } else if (key == "coins") {
            vel::readField(value, out.coins, c);
            // The -1 for "not checked" cannot be written in the data; leaving the key out is the
            // way to get it.
            if (out.coins < 0 || out.coins > 3) c.fail("a level has 3 coins; expected 0 to 3, found " + vel::jsonExcerpt(value));
        } else if (key == "tolerance") {
            vel::readField(value, out.tolerance, c);
            if (out.tolerance < 0) c.fail("the tolerance must not be negative");
        } else {
            c.fail("unknown key of a solution (it has \"note\", \"placements\", \"coins\", \"tolerance\")");
        }
    }
    // An empty list is refused like a missing one. `wrong` and `shortcuts` hold the same type, so
    // their entries need a placement too.
    if (!hasPlacements || out.placements.empty())
        ctx.fail("a solution needs \"placements\": a list of at least one {\"part\", \"at\"}");
}

}  // namespace level
