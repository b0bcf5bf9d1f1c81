#pragma once
// The house style's outlined lettering (white on an ink outline): copies of the object's text label
// in the outline colour, set around it and drawn just behind it. The renderer's text has no outline.
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace vel {
class TextLabel;
}

namespace frontend {

class TextOutline final : public vel::Behaviour {
public:
    /// Thickness in world units (of the label's own, unscaled space).
    float width = 0.05f;
    vel::Color color{0.169f, 0.137f, 0.251f, 1};  // ink #2B2340

    /// Copies around the label: enough for a round outline at phone sizes.
    static constexpr int kCopies = 12;

    static void describe(vel::Describe<TextOutline>& d) {
        d.field("width", &TextOutline::width);
        d.field("color", &TextOutline::color);
    }

    void awake() override;
    void start() override;
    /// Follows the label's text, size and alignment when they change.
    void update() override;

private:
    void sync();
    std::vector<vel::ObjectRef> copies;
};

}  // namespace frontend
