/*
 * Turns JSON values into the physics layer's enums and its material, with one readField overload
 * per target type. Each overload checks the kind of JSON value first, then matches exact,
 * case-sensitive spellings, and reports anything else through ctx.fail with the accepted spellings
 * in the message. The code relies on ctx.fail not returning: nothing after a failed check supplies
 * a fallback value.
 */
#include "platform/physics/PhysicsTypes.h"

#include <nlohmann/json.hpp>

#include "platform/JsonInput.h"

namespace vel {

namespace {
std::string expectString(const Json& j, LoadContext& ctx, const char* choices) {
    if (!j.is_string()) ctx.fail(std::string("expected one of ") + choices + ", found " + jsonExcerpt(j));
    return j.get<std::string>();
}
}  // namespace

void readField(const Json& j, BodyType& out, LoadContext& ctx) {
    const char* choices = "\"dynamic\", \"kinematic\", \"static\"";
    std::string s = expectString(j, ctx, choices);
    if (s == "dynamic")
        out = BodyType::Dynamic;
    else if (s == "kinematic")
        out = BodyType::Kinematic;
    else if (s == "static")
        out = BodyType::Static;
    else
        ctx.fail("unknown body type \"" + s + "\"; expected one of " + choices);
}

void readField(const Json& j, RigidbodyConstraints2D& out, LoadContext& ctx) {
    const char* choices =
        "\"freezePositionX\", \"freezePositionY\", \"freezeRotation\", \"freezePosition\", "
        "\"freezeAll\", \"none\"";
    // Shared by the lone string and the list elements. Its return type is deduced, so the returns
    // must all have the same enum type.
    auto one = [&](const Json& e) {
        std::string s = expectString(e, ctx, choices);
        if (s == "freezePositionX") return RigidbodyConstraints2D::FreezePositionX;
        if (s == "freezePositionY") return RigidbodyConstraints2D::FreezePositionY;
        if (s == "freezeRotation") return RigidbodyConstraints2D::FreezeRotation;
        if (s == "freezePosition") return RigidbodyConstraints2D::FreezePosition;
        if (s == "freezeAll") return RigidbodyConstraints2D::FreezeAll;
        if (s == "none") return RigidbodyConstraints2D::None;
        ctx.fail("unknown constraint \"" + s + "\"; expected a list of " + choices);
    };
    if (j.is_string()) {
        out = one(j);
        return;
    }
    if (!j.is_array()) ctx.fail(std::string("expected a list of ") + choices + ", found " + jsonExcerpt(j));
    // Starting from None makes an empty list mean no constraint and drops whatever out held
    // before. A list of "freezePositionX" and "freezeRotation" gives 1 | 4 = 5, and repeated
    // entries change nothing.
    out = RigidbodyConstraints2D::None;
    for (const Json& e : j) out = out | one(e);
}

void readField(const Json& j, CapsuleDirection2D& out, LoadContext& ctx) {
    const char* choices = "\"vertical\", \"horizontal\"";
    std::string s = expectString(j, ctx, choices);
    if (s == "vertical")
        out = CapsuleDirection2D::Vertical;
    else if (s == "horizontal")
        out = CapsuleDirection2D::Horizontal;
    else
        ctx.fail("unknown capsule direction \"" + s + "\"; expected one of " + choices);
}

void readField(const Json& j, PhysicsMaterial2D& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected {\"friction\": 0.4, \"bounciness\": 0}, found " + jsonExcerpt(j));
    // Filled from the struct's defaults, so an absent key means 0.4 or 0 and not the old value in
    // out, which is written once every field has passed.
    PhysicsMaterial2D m;
    for (auto& [key, value] : j.items()) {
        float* target = key == "friction" ? &m.friction : key == "bounciness" ? &m.bounciness : nullptr;
        if (!target)
            ctx.fail("unknown material field \"" + key +
                     "\"; a material has \"friction\" and \"bounciness\"");
        readField(value, *target, ctx);
        if (*target < 0) ctx.fail("material \"" + key + "\" cannot be negative");
    }
    out = m;
}

}  // namespace vel
