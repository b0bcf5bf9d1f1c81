/*
 * Reads a canvas's scale mode from data, works out its scale for a screen size, and keeps it
 * registered with RenderWorld while attached.
 */
#include "platform/render/Canvas.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/render/RenderWorld.h"

namespace vel {

void readField(const Json& j, CanvasScale& out, LoadContext& ctx) {
    // An unknown word is reported through ctx and leaves out unassigned.
    std::string s;
    readField(j, s, ctx);
    if (s == "height")
        out = CanvasScale::Height;
    else if (s == "width")
        out = CanvasScale::Width;
    else if (s == "fit")
        out = CanvasScale::Fit;
    else
        ctx.fail("expected \"height\", \"width\" or \"fit\", found \"" + s + "\"");
}

float Canvas::scaleFor(int width, int height) const {
    // The floor of 1 prevents division by zero. For 1920 × 1080 on a 960 × 1080 screen, Width and
    // Fit give 0.5, Height gives 1.
    float rw = std::max(1.0f, referenceResolution.x), rh = std::max(1.0f, referenceResolution.y);
    float byW = static_cast<float>(width) / rw, byH = static_cast<float>(height) / rh;
    switch (scaleWith) {
        case CanvasScale::Width: return byW;
        case CanvasScale::Fit: return std::min(byW, byH);
        case CanvasScale::Height: break;
    }
    return byH;
}

void Canvas::onAttach() { engine().system<RenderWorld>().add(this); }
void Canvas::onDetach() { engine().system<RenderWorld>().remove(this); }

}  // namespace vel
