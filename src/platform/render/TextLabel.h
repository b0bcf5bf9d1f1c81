#pragma once
// Text standing in the world (level numbers, goal texts on world-space panels): drawn with the
// game's font, ordered with the sprites by z, then sortingOrder, then creation.
#include <string>

#include "platform/Component.h"
#include "platform/render/RenderTypes.h"

namespace vel {

class TextLabel final : public Behaviour {
public:
    std::string text;
    /// Height of the font in world units.
    float fontSize = 0.5f;
    Color color{0.169f, 0.137f, 0.251f, 1};  // outline ink
    /// Where the object's position sits on the line: its left end, centre or right end.
    TextAlign alignment = TextAlign::Center;
    int sortingOrder = 0;
    /// How the text is shown ("Level {}"); none: as it is.
    TextFormat format;

    static void describe(Describe<TextLabel>& d) {
        d.field("text", &TextLabel::text);
        d.field("fontSize", &TextLabel::fontSize);
        d.field("color", &TextLabel::color);
        d.field("alignment", &TextLabel::alignment);
        d.field("sortingOrder", &TextLabel::sortingOrder);
        d.field("format", &TextLabel::format);
    }

    void setText(std::string t) { text = std::move(t); }
    void setColor(Color c) { color = c; }
    bool visible() const { return isActiveAndEnabled() && !text.empty(); }
    /// What is drawn: the text through the format.
    std::string shownText() const { return format.apply(text); }

    uint64_t sequence() const { return sequence_; }
    void onAttach() override;
    void onDetach() override;

private:
    friend class RenderWorld;
    uint64_t sequence_ = 0;
};

}  // namespace vel
