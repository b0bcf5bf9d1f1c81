/*
 * Turns an element's anchors, pivot, position and size into a rectangle within its parent's.
 */
#include "platform/render/UIElement.h"

namespace vel {

void readField(const Json& j, AnchorShorthand& out, LoadContext& ctx) {
    Vec2 a;
    readField(j, a, ctx);
    if (out.owner) out.owner->setAnchor(a);
}

LayoutRect UIElement::layout(const LayoutRect& parent) const {
    auto axis = [](float pMin, float pSize, float aMin, float aMax, float piv, float pos, float sz, float& outMin,
                   float& outSize) {
        float lo = pMin + aMin * pSize;
        float span = (aMax - aMin) * pSize;
        outSize = span + sz;
        // The pivot is placed first and the edge follows from it: parent 0 to 1000, anchors 0 and
        // 1, pivot 0.5, size -40 give width 960 starting at 20.
        float pivotAt = lo + piv * span + pos;
        outMin = pivotAt - piv * outSize;
    };
    LayoutRect r;
    axis(parent.x, parent.w, anchorMin.x, anchorMax.x, pivot.x, position.x, size.x, r.x, r.w);
    axis(parent.y, parent.h, anchorMin.y, anchorMax.y, pivot.y, position.y, size.y, r.y, r.h);
    return r;
}

}  // namespace vel
