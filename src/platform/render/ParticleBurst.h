#pragma once
// A short burst of small pictures flung out from where the object stands (confetti, sparkles): no
// physics bodies, no contacts. Each piece follows a closed-form path of its age in game time, so
// the burst looks the same at any frame rate and stands still at time scale 0; the same fields and
// seed make the same burst every time. Drawn by the renderer with the sprites, ordered by the
// object's z and the burst's sortingOrder.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Refs.h"
#include "platform/render/RenderTypes.h"

namespace vel {

class ParticleBurst final : public Behaviour {
public:
    /// The pictures a piece may show; each piece picks one.
    std::vector<SpriteRef> sprites;
    /// Tints a piece may take (none: white, the picture as drawn).
    std::vector<Color> colors;
    /// Pieces in one burst.
    int count = 24;
    /// Launch speed, world units a second: from .x to .y.
    Vec2 speed{2, 5};
    /// The direction of the fan in degrees (90 is straight up) and how far a piece may stray from it.
    float direction = 90;
    float spread = 60;
    /// Pull downwards, world units a second squared.
    float gravity = 6;
    /// Air drag: a piece's speed falls by e^-drag every second.
    float drag = 1;
    /// How long a piece lives, seconds: from .x to .y; it fades out over its last `fadeOut` seconds.
    Vec2 lifetime{1, 1.5f};
    float fadeOut = 0.3f;
    /// Turning speed, degrees a second: from .x to .y.
    Vec2 spin{-360, 360};
    /// Scale of the picture: from .x to .y.
    Vec2 size{0.5f, 1};
    /// Seeds the pieces' choices.
    int seed = 1;
    int sortingOrder = 0;
    /// Bursts when the object is created.
    bool playOnAwake = true;
    /// Destroys its object once the last piece has gone.
    bool destroyWhenDone = true;

    static void describe(Describe<ParticleBurst>& d);

    /// Flings a new burst from where the object stands now (the one before ends).
    void Play();
    bool playing() const { return playing_; }
    /// Seconds of game time since the burst began.
    float age() const { return age_; }

    /// A piece as it shows at the burst's age.
    struct Shown {
        const SpriteRef* sprite = nullptr;
        Vec2 position;  // world
        float angle = 0;  // degrees, counter-clockwise
        float scale = 1;
        Color color;
    };
    /// The pieces alive now, in the order they were flung.
    void shown(std::vector<Shown>& out) const;

    void awake() override;
    void update() override;
    void onAttach() override;
    void onDetach() override;
    uint64_t sequence() const { return sequence_; }

private:
    friend class RenderWorld;
    struct Piece {
        int sprite = 0;
        Color color;
        Vec2 velocity;
        float life = 1;
        float angle = 0;
        float spin = 0;
        float scale = 1;
    };

    std::vector<Piece> pieces_;
    Vec2 origin_;
    float age_ = 0;
    float longest_ = 0;
    bool playing_ = false;
    uint64_t sequence_ = 0;
};

}  // namespace vel
