/*
 * Reads alignment words and label patterns from JSON, reporting bad values through the
 * LoadContext, and puts a label's text into its pattern.
 */
#include "platform/render/RenderTypes.h"

#include <nlohmann/json.hpp>

namespace vel {

void readField(const Json& j, TextAlign& out, LoadContext& ctx) {
    std::string s;
    readField(j, s, ctx);
    if (s == "left")
        out = TextAlign::Left;
    else if (s == "center")
        out = TextAlign::Center;
    else if (s == "right")
        out = TextAlign::Right;
    else
        ctx.fail("expected \"left\", \"center\" or \"right\", found \"" + s + "\"");
}

std::string TextFormat::apply(const std::string& text) const {
    if (pattern.empty() || text.empty()) return text;
    std::string out = pattern;
    // Relies on the check in readField(): replace throws std::out_of_range when a non-empty
    // pattern has no "{}".
    out.replace(out.find("{}"), 2, text);
    return out;
}

void readField(const Json& j, TextFormat& out, LoadContext& ctx) {
    std::string s;
    readField(j, s, ctx);
    size_t at = s.find("{}");
    // The second search starts after the first match, so "{}{}" is refused too.
    if (at == std::string::npos || s.find("{}", at + 2) != std::string::npos)
        ctx.fail("expected a pattern holding \"{}\" once (like \"Level {}\"), found \"" + s + "\"");
    out.pattern = std::move(s);
}

}  // namespace vel
