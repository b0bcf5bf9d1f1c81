#pragma once
// An interface canvas: a screen-space root drawn over the world. Its UI elements are laid out in
// reference pixels (e.g. 1920 × 1080) and the whole canvas is scaled to the window.
#include "platform/Component.h"
#include "platform/Math.h"

namespace vel {

enum class CanvasScale { Height, Width, Fit };

/// Data files write "height", "width" or "fit".
void readField(const Json& j, CanvasScale& out, LoadContext& ctx);

class Canvas final : public Behaviour {
public:
    Vec2 referenceResolution{1920, 1080};
    /// height: the reference height fills the screen's height (the width follows the screen's shape);
    /// width: the same for the width; fit: the whole reference rectangle fits on the screen.
    CanvasScale scaleWith = CanvasScale::Height;
    /// Canvases with a higher order are drawn over those with a lower one.
    int sortingOrder = 0;

    static void describe(Describe<Canvas>& d) {
        d.field("referenceResolution", &Canvas::referenceResolution);
        d.field("scaleWith", &Canvas::scaleWith);
        d.field("sortingOrder", &Canvas::sortingOrder);
    }

    /// Screen pixels per reference pixel on a screen of this size.
    float scaleFor(int width, int height) const;

    uint64_t sequence() const { return sequence_; }
    void onAttach() override;
    void onDetach() override;

private:
    friend class RenderWorld;
    uint64_t sequence_ = 0;
};

}  // namespace vel
