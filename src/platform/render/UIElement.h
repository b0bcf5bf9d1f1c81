#pragma once
// The interface elements of a canvas and their layout, a small RectTransform:
//   anchorMin / anchorMax (0..1 of the parent's rectangle; "anchor" sets both), pivot (0..1 of the
//   element's own rectangle), position (offset of the pivot from its anchor point, reference
//   pixels, y up) and size (reference pixels; added to the anchors' span when they differ).
// The parent rectangle is that of the nearest ancestor with a UI element, up to the canvas, whose
// rectangle is the whole screen in reference pixels. The object's local scale scales the element
// and its children about the pivot. docs/rendering.md has examples.
#include <string>

#include "platform/Component.h"
#include "platform/Refs.h"
#include "platform/render/RenderTypes.h"

namespace vel {

class UIElement;

/// The "anchor" shorthand in data: sets anchorMin and anchorMax together.
struct AnchorShorthand {
    UIElement* owner = nullptr;
};
void readField(const Json& j, AnchorShorthand& out, LoadContext& ctx);

/// A rectangle in some parent's reference pixels, y up.
struct LayoutRect {
    float x = 0, y = 0, w = 0, h = 0;
};

class UIElement : public Behaviour {
public:
    UIElement() { anchor.owner = this; }

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};
    Color color;
    /// Whether presses can land on this element (and so be over the interface).
    bool raycastTarget = false;
    AnchorShorthand anchor;

    /// The element's rectangle inside its parent's rectangle.
    LayoutRect layout(const LayoutRect& parent) const;
    void setAnchor(Vec2 a) { anchorMin = anchorMax = a; }

protected:
    template <class T>
    static void describeLayout(Describe<T>& d) {
        d.field("anchor", static_cast<AnchorShorthand T::*>(&UIElement::anchor));
        d.field("anchorMin", static_cast<Vec2 T::*>(&UIElement::anchorMin));
        d.field("anchorMax", static_cast<Vec2 T::*>(&UIElement::anchorMax));
        d.field("pivot", static_cast<Vec2 T::*>(&UIElement::pivot));
        d.field("position", static_cast<Vec2 T::*>(&UIElement::position));
        d.field("size", static_cast<Vec2 T::*>(&UIElement::size));
        d.field("color", static_cast<Color T::*>(&UIElement::color));
        d.field("raycastTarget", static_cast<bool T::*>(&UIElement::raycastTarget));
    }
};

/// A layout rectangle that draws nothing: groups and places its children.
class UIRect final : public UIElement {
public:
    static void describe(Describe<UIRect>& d) { describeLayout(d); }
};

/// A picture stretched over the element's rectangle. overrideSprite, when set, is shown instead.
class UIImage final : public UIElement {
public:
    UIImage() { raycastTarget = true; }

    SpriteRef sprite;
    SpriteRef overrideSprite;
    /// Keeps the picture's proportions inside the rectangle instead of stretching it.
    bool preserveAspect = false;

    static void describe(Describe<UIImage>& d) {
        describeLayout(d);
        d.field("sprite", &UIImage::sprite);
        d.field("overrideSprite", &UIImage::overrideSprite);
        d.field("preserveAspect", &UIImage::preserveAspect);
    }

    void setSprite(SpriteRef s) { sprite = std::move(s); }
    void setOverrideSprite(SpriteRef s) { overrideSprite = std::move(s); }
    void setColor(Color c) { color = c; }
    /// The picture on screen: the override when set, else the sprite.
    const SpriteRef& shownSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }
};

/// Text in the element's rectangle: lines wrap at its width, aligned left, centre or right, and the
/// block is centred in its height.
class UIText final : public UIElement {
public:
    UIText() { color = {0.169f, 0.137f, 0.251f, 1}; }

    std::string text;
    /// Font height in reference pixels.
    float fontSize = 48;
    TextAlign alignment = TextAlign::Center;
    /// How the text is shown ("Level {}"); none: as it is.
    TextFormat format;

    static void describe(Describe<UIText>& d) {
        describeLayout(d);
        d.field("text", &UIText::text);
        d.field("fontSize", &UIText::fontSize);
        d.field("alignment", &UIText::alignment);
        d.field("format", &UIText::format);
    }

    void setText(std::string t) { text = std::move(t); }
    /// What is drawn: the text through the format.
    std::string shownText() const { return format.apply(text); }
    void setColor(Color c) { color = c; }
};

}  // namespace vel
