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

}  // namespace vel
