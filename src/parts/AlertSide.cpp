/*
 * Trims a part's alert frame when a side starts: a short side is destroyed, a longer one has its
 * "Bar" stretched between two corners. The corners must already stand where `Part::layOutFrames`
 * puts them.
 */
#include "parts/AlertSide.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace parts {

void AlertSide::start() {
    // The x scale is the side's length, for upright sides too. A part 0.5 wide gives 1.39 * 0.5 -
    // 0.4 = 0.295 and loses the side; one 1 wide gives 0.99 and keeps it.
    if (transform().localScale().x < kShortestSide) {
        vel::Log::debug("HERE");
        engine().destroy(&gameObject());
        return;
    }
    fitBar();
}

void AlertSide::fitBar() {
    vel::GameObject* bar = gameObject().find("Bar");
    vel::GameObject* frame = gameObject().parent();
    if (!bar || !frame) return;
    // The two corners each side joins, by the frame's corner names.
    struct Join {
        const char* side;
        const char* a;
        const char* b;
    };
    static constexpr Join joins[] = {{"Side Top", "LT", "RT"}, {"Side Bottom", "LB", "RB"},
                                     {"Side Left", "LB", "LT"}, {"Side Right", "RB", "RT"}};
    for (const Join& j : joins) {
        if (gameObject().name != j.side) continue;
        vel::GameObject* a = frame->find(j.a);
        vel::GameObject* b = frame->find(j.b);
        float length = transform().localScale().x;
        if (!a || !b || length == 0) return;
        float span = (a->transform().localPosition() - b->transform().localPosition()).xy().length();
        vel::Vec3 s = bar->transform().localScale();
        // The bar inherits the side's scale, so that is divided out: a span of 2.4 on a side of
        // length 2 needs 1.2.
        bar->transform().setLocalScale({span / length, s.y, s.z});
        return;
    }
}

}  // namespace parts
