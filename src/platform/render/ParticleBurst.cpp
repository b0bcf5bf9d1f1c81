/*
 * Rolls every random choice of a burst once, in Play(), and from then on works out where each
 * piece is from those choices and one shared age. update() advances the age and ends the burst,
 * while shown() only reads state, so it can run any number of times a frame. Attaching and
 * detaching registers the burst with RenderWorld, which calls shown() as it builds its draw list.
 */
#include "platform/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/RenderWorld.h"

namespace vel {

namespace {
// A small generator of our own (SplitMix32's mixer on a counter): the same seed gives the same
// numbers on every platform and standard library.
class Dice {
public:
    explicit Dice(uint32_t seed) : state_(seed) {}
    /// Uniform in [0, 1).
    float unit() {
        uint32_t z = (state_ += 0x9E3779B9u);
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        z ^= z >> 16;
        // Only the top 24 bits are kept, which a float holds exactly, so the largest result is
        // 16777215 / 16777216 and never 1.
        return static_cast<float>(z >> 8) * (1.0f / 16777216.0f);
    }
    float between(Vec2 range) { return range.x + (range.y - range.x) * unit(); }
    // An empty list gives 0 without using up a draw, so callers check for emptiness before
    // indexing. The min covers a product that rounds up to n.
    int index(size_t n) { return n == 0 ? 0 : std::min(static_cast<int>(unit() * static_cast<float>(n)), static_cast<int>(n) - 1); }

private:
    uint32_t state_;
};
}  // namespace

void ParticleBurst::describe(Describe<ParticleBurst>& d) {
    d.field("sprites", &ParticleBurst::sprites)
        .field("colors", &ParticleBurst::colors)
        .field("count", &ParticleBurst::count)
        .field("speed", &ParticleBurst::speed)
        .field("direction", &ParticleBurst::direction)
        .field("spread", &ParticleBurst::spread)
        .field("gravity", &ParticleBurst::gravity)
        .field("drag", &ParticleBurst::drag)
        .field("lifetime", &ParticleBurst::lifetime)
        .field("fadeOut", &ParticleBurst::fadeOut)
        .field("spin", &ParticleBurst::spin)
        .field("size", &ParticleBurst::size)
        .field("seed", &ParticleBurst::seed)
        .field("sortingOrder", &ParticleBurst::sortingOrder)
        .field("playOnAwake", &ParticleBurst::playOnAwake)
        .field("destroyWhenDone", &ParticleBurst::destroyWhenDone);
    d.operation("Play", &ParticleBurst::Play);
}

void ParticleBurst::awake() {
    if (playOnAwake) Play();
}

void ParticleBurst::Play() {
    Dice dice(static_cast<uint32_t>(seed));
    pieces_.clear();
    // A negative count would turn into a huge size_t here; clamped to 0, it simply gives an empty
    // burst.
    pieces_.reserve(static_cast<size_t>(std::max(0, count)));
    longest_ = 0;
    // The order of the draws is part of the result: adding, dropping or moving one changes what
    // every existing seed looks like.
    for (int i = 0; i < count; ++i) {
        Piece p;
        p.sprite = dice.index(sprites.size());
        p.color = colors.empty() ? Color{} : colors[static_cast<size_t>(dice.index(colors.size()))];
        // The factor runs over [-1, 1), so direction 90 with spread 60 gives headings from 30 up
        // to just under 150 degrees.
        float heading = (direction + spread * (2 * dice.unit() - 1)) * kDegToRad;
        float v = dice.between(speed);
        p.velocity = {v * std::cos(heading), v * std::sin(heading)};
        p.life = std::max(0.0f, dice.between(lifetime));
        p.angle = 360 * dice.unit();
        p.spin = dice.between(spin);
        p.scale = dice.between(size);
        longest_ = std::max(longest_, p.life);
        pieces_.push_back(p);
    }
    Vec3 at = transform().position();
    origin_ = {at.x, at.y};
    age_ = 0;
    playing_ = !pieces_.empty();
}

void ParticleBurst::update() {
    if (!playing_) return;
    age_ += static_cast<float>(engine().time().deltaTime);
    if (age_ < longest_) return;
    playing_ = false;
    if (destroyWhenDone) engine().destroy(&gameObject());
}

void ParticleBurst::shown(std::vector<Shown>& out) const {
    if (!playing_) return;
    const float t = age_;
    // With drag k the speed falls as e^-kt: travelled distance v0 (1 - e^-kt) / k, and gravity's
    // share settles towards its terminal speed g / k. Without drag: the plain parabola.
    const float k = std::max(0.0f, drag);
    // Distance covered per unit of launch speed. With drag 1, gravity 6 and t = 1, reach is about
    // 0.63 and fall about 2.21, against 1 and 3 without drag. The threshold keeps a drag near 0
    // out of the divisions.
    const float reach = k > 1e-6f ? (1 - std::exp(-k * t)) / k : t;
    const float fall = k > 1e-6f ? gravity * (t - reach) / k : 0.5f * gravity * t * t;
    for (const Piece& p : pieces_) {
        if (t >= p.life) continue;
        Shown s;
        // The pointer refers into sprites, so it holds only until that list changes.
        s.sprite = sprites.empty() ? nullptr : &sprites[static_cast<size_t>(p.sprite)];
        s.position = {origin_.x + p.velocity.x * reach, origin_.y + p.velocity.y * reach - fall};
        s.angle = p.angle + p.spin * t;
        s.scale = p.scale;
        s.color = p.color;
        float left = p.life - t;
        // With fadeOut 0.3, a piece with 0.15 s left shows at half its alpha.
        if (fadeOut > 0 && left < fadeOut) s.color.a *= left / fadeOut;
        out.push_back(s);
    }
}

void ParticleBurst::onAttach() { engine().system<RenderWorld>().add(this); }
void ParticleBurst::onDetach() { engine().system<RenderWorld>().remove(this); }

}  // namespace vel
