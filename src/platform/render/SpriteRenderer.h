#pragma once
// A picture in the world: drawn at its natural size (100 SVG units = 1 world unit) through the
// object's transform, tinted, ordered by z, then sortingOrder, then creation.
#include "platform/Component.h"
#include "platform/Refs.h"
#include "platform/render/RenderTypes.h"

namespace vel {

class SpriteRenderer final : public Behaviour {
public:
    SpriteRef sprite;
    /// Multiplies the picture's colours; alpha fades it.
    Color color;
    /// Order within the same z: higher is drawn later (in front).
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    static void describe(Describe<SpriteRenderer>& d) {
        d.field("sprite", &SpriteRenderer::sprite);
        d.field("color", &SpriteRenderer::color);
        d.field("sortingOrder", &SpriteRenderer::sortingOrder);
        d.field("flipX", &SpriteRenderer::flipX);
        d.field("flipY", &SpriteRenderer::flipY);
    }

    void setSprite(SpriteRef s) { sprite = std::move(s); }
    void setColor(Color c) { color = c; }
    /// The picture's natural size in world units ({0, 0} without a picture).
    Vec2 spriteSize() const;
    /// The world box around the picture as placed by the transform (rotation and scale included).
    /// Without a picture: an empty box at the object's position.
    Bounds bounds() const;
    /// Drawn this frame: enabled, on an active object, with a picture.
    bool visible() const { return isActiveAndEnabled() && !sprite.empty(); }

    uint64_t sequence() const { return sequence_; }
    void onAttach() override;
    void onDetach() override;

private:
    friend class RenderWorld;
    uint64_t sequence_ = 0;
};

}  // namespace vel
