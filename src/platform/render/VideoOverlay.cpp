#include "platform/render/VideoOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/SpriteLibrary.h"

namespace vel {

namespace {

constexpr Color kInk{0.169f, 0.137f, 0.251f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr float kBallRadius = 0.3f;

// ---- the film: level 1's machine, in world units (10 high, y up), timed in seconds ----

constexpr float kPlankIn = 0.25f, kPlankDown = 1.05f;  // the plank drops into the gap
constexpr float kRollStart = 1.45f, kLedgeEnd = 2.45f;   // the ball rolls down the first ledge...
constexpr float kRollSpeed = 4.4f;                       // ...and on at this speed
constexpr float kFlight = 0.45f, kSettle = 0.37f;        // off the far ledge into the basket
constexpr float kEndCard = 5.0f;                          // the title comes up over the machine
constexpr std::array<float, 3> kClearCoinAt = {5.05f, 5.25f, 5.45f};

constexpr Vec2 kPlankAt{-1.45f, 1.38f};
constexpr std::array<Vec2, 3> kCoins = {Vec2{-3.9f, 2.12f}, Vec2{-1.45f, 2.1f}, Vec2{4.0f, 1.25f}};

// The ball's way after the first ledge: over the plank, across the far ledge to its end.
constexpr std::array<Vec2, 5> kRollWay = {Vec2{-3.228f, 1.970f}, Vec2{-2.95f, 1.83f}, Vec2{0.05f, 1.83f},
                                          Vec2{0.454f, 1.679f}, Vec2{3.442f, 1.417f}};

struct Ball {
    Vec2 at;
    float rolled = 0;  // distance rolled, which turns it
};

float wayLength() {
    float n = 0;
    for (size_t i = 1; i < kRollWay.size(); ++i) n += (kRollWay[i] - kRollWay[i - 1]).length();
    return n;
}

Ball ballAt(float t) {
    const float ledge = 2.2f;  // the first ledge, from where the ball stands to its end
    if (t < kRollStart) return {{-5.394f, 2.353f}, 0};
    if (t < kLedgeEnd) {
        // Down the ledge (10° slope), gathering speed.
        float u = (t - kRollStart) / (kLedgeEnd - kRollStart);
        float s = -0.7f + ledge * u * u;
        return {{-4.705f + 0.985f * s, 2.231f - 0.174f * s}, ledge * u * u};
    }
    const float way = wayLength();
    const float wayEnd = kLedgeEnd + way / kRollSpeed;
    if (t < wayEnd) {
        float d = (t - kLedgeEnd) * kRollSpeed;
        for (size_t i = 1; i < kRollWay.size(); ++i) {
            float seg = (kRollWay[i] - kRollWay[i - 1]).length();
            if (d <= seg || i + 1 == kRollWay.size())
                return {kRollWay[i - 1] + (kRollWay[i] - kRollWay[i - 1]) * std::min(1.0f, d / seg),
                        ledge + (t - kLedgeEnd) * kRollSpeed};
            d -= seg;
        }
    }
    const float rolled = ledge + way;
    if (t < wayEnd + kFlight) {
        float f = t - wayEnd;
        return {{3.442f + 2.47f * f, 1.417f - 0.35f * f - 7.025f * f * f}, rolled + kRollSpeed * f};
    }
    const float landed = rolled + kRollSpeed * kFlight;
    if (t < wayEnd + kFlight + kSettle) {
        float u = (t - wayEnd - kFlight) / kSettle;
        return {{4.553f + 0.047f * u, -0.163f + 0.16f * std::sin(kPi * u) * (1 - u)}, landed + 0.4f * u};
    }
    return {{4.6f, -0.163f}, landed + 0.4f};
}

// When the ball takes each coin: the first moment it touches it.
const std::array<float, 3>& coinTaken() {
    static const std::array<float, 3> taken = [] {
        std::array<float, 3> at{};
        for (size_t c = 0; c < kCoins.size(); ++c) {
            at[c] = 1e9f;
            for (int i = 0; i < 6 * 240; ++i) {
                float t = static_cast<float>(i) / 240.0f;
                if ((ballAt(t).at - kCoins[c]).length() < 0.6f) {
                    at[c] = t;
                    break;
                }
            }
        }
        return at;
    }();
    return taken;
}

float bounceOut(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    auto arc = [](float v, float at, float base) { return 7.5625f * (v - at) * (v - at) + base; };
    if (u < 1 / 2.75f) return arc(u, 0, 0);
    if (u < 2 / 2.75f) return arc(u, 1.5f / 2.75f, 0.75f);
    if (u < 2.5f / 2.75f) return arc(u, 2.25f / 2.75f, 0.9375f);
    return arc(u, 2.625f / 2.75f, 0.984375f);
}

// Overshoots a little before it settles at 1.
float popOut(float u) {
    u = std::clamp(u, 0.0f, 1.0f) - 1;
    return 1 + u * u * (2.7f * u + 1.7f);
}

// Draws the film's world onto the picture rectangle.
class Frame {
public:
    Frame(const ScreenRect& picture, int height, SpriteLibrary& library, DrawList& out)
        : library_(library), out_(out), ppu_(picture.h / 10.0f) {
        cx_ = picture.x + picture.w * 0.5f;
        cy_ = static_cast<float>(height) - (picture.y + picture.h * 0.5f);
    }

    float ppu() const { return ppu_; }

    /// A picture at its natural size times `scale`, centred at a world point, turned `degrees`
    /// counter-clockwise.
    void sprite(const std::string& name, Vec2 at, float degrees = 0, Vec2 scale = {1, 1}, float alpha = 1) {
        Vec2 n = library_.size(name);
        if (n.x <= 0 || n.y <= 0 || alpha <= 0) return;
        DrawItem it;
        it.kind = DrawItem::Kind::Sprite;
        it.name = name;
        it.w = n.x * ppu_ * scale.x;
        it.h = n.y * ppu_ * scale.y;
        if (it.w < 0.5f || it.h < 0.5f) return;
        it.rasterW = std::max(1, static_cast<int>(std::lround(it.w)));
        it.rasterH = std::max(1, static_cast<int>(std::lround(it.h)));
        it.x = cx_ + at.x * ppu_ - it.w * 0.5f;
        it.y = cy_ - at.y * ppu_ - it.h * 0.5f;
        it.angle = -degrees;
        it.color = {1, 1, 1, alpha};
        out_.items.push_back(std::move(it));
    }
    /// A picture stretched to a world size.
    void stretched(const std::string& name, Vec2 at, Vec2 size) {
        Vec2 n = library_.size(name);
        if (n.x > 0 && n.y > 0) sprite(name, at, 0, {size.x / n.x, size.y / n.y});
    }
    /// One line of text centred at a world point, `size` world units high, with an ink drop.
    void title(const std::string& text, Vec2 at, float size, float alpha) {
        for (int pass = 0; pass < 2; ++pass) {
            DrawItem it;
            it.kind = DrawItem::Kind::Text;
            it.name = text;
            it.fontPx = size * ppu_;
            float drop = pass == 0 ? size * 0.07f * ppu_ : 0;
            it.x = cx_ + at.x * ppu_ + drop;
            it.h = it.fontPx * 1.4f;
            it.y = cy_ - at.y * ppu_ - it.h * 0.5f + drop;
            it.color = pass == 0 ? Color{kInk.r, kInk.g, kInk.b, alpha * 0.8f} : Color{1, 1, 1, alpha};
            out_.items.push_back(std::move(it));
        }
    }

private:
    SpriteLibrary& library_;
    DrawList& out_;
    float ppu_, cx_, cy_;
};

void fill(DrawList& out, int height, const ScreenRect& r, Color c) {
    if (r.w <= 0 || r.h <= 0) return;
    DrawItem it;
    it.kind = DrawItem::Kind::Fill;
    it.x = r.x;
    it.y = static_cast<float>(height) - (r.y + r.h);
    it.w = r.w;
    it.h = r.h;
    it.color = c;
    out.items.push_back(std::move(it));
}

void shape(DrawList& out, int height, const ScreenRect& r, ShapeStyle style, float unit) {
    if (r.w < 1 || r.h < 1) return;
    DrawItem it;
    it.kind = DrawItem::Kind::Shape;
    it.shape = style;
    it.x = r.x;
    it.y = static_cast<float>(height) - (r.y + r.h);
    it.w = r.w;
    it.h = r.h;
    it.unit = unit;
    out.items.push_back(std::move(it));
}

void text(DrawList& out, int height, const ScreenRect& r, const std::string& s, float px, TextAlign align) {
    if (s.empty() || px < 1) return;
    DrawItem it;
    it.kind = DrawItem::Kind::Text;
    it.name = s;
    it.fontPx = px;
    it.align = align;
    it.x = r.x;
    it.y = static_cast<float>(height) - (r.y + r.h);
    it.w = r.w;
    it.h = r.h;
    it.color = kWhite;
    out.items.push_back(std::move(it));
}

void drawFilm(Frame& f, DrawList& out, int height, const ScreenRect& picture, float t) {
    const float width = picture.w / f.ppu();
    f.stretched("bg-sky", {0, 0}, {width, 10});
    f.stretched("ground", {0, -3.9f}, {width, 3});
    f.sprite("pillar", {-4.8f, -0.685f}, 0, {1, 1.42f});
    f.sprite("pillar", {1.9f, -1.035f}, 0, {1, 1.19f});
    f.sprite("pillar", {4.6f, -1.71f}, 0, {1, 0.74f});
    f.sprite("ledge-stone", {-4.8f, 1.69f}, -10);
    f.sprite("ledge-stone", {1.9f, 1.0f}, -5);

    // The coins bob where they wait and burst when the ball takes them.
    for (size_t c = 0; c < kCoins.size(); ++c) {
        float since = t - coinTaken()[c];
        Vec2 at = kCoins[c];
        if (since < 0) {
            at.y += 0.05f * std::sin(t * 2 * kPi / 1.2f + static_cast<float>(c) * 1.7f);
            f.sprite("coin", at);
        } else if (since < 0.3f) {
            float u = since / 0.3f;
            f.sprite("coin", {at.x, at.y + 0.4f * u}, 0, {1 + 0.6f * u, 1 + 0.6f * u}, 1 - u);
        }
    }

    if (t >= kPlankIn) {
        float u = (t - kPlankIn) / (kPlankDown - kPlankIn);
        f.sprite("plank", {kPlankAt.x, kPlankAt.y + (5.8f - kPlankAt.y) * (1 - bounceOut(u))});
    }

    Ball ball = ballAt(t);
    f.sprite("target-ball", ball.at, -ball.rolled / kBallRadius * 57.29578f);
    f.sprite("goal-basket", {4.6f, 0.0f});

    if (t >= kEndCard) {
        // The end card: the machine fades back behind the title and three coins.
        float u = std::min(1.0f, (t - kEndCard) / 0.3f);
        fill(out, height, picture, {kInk.r, kInk.g, kInk.b, 0.45f * u});
        f.title("Vellinor", {0, 0.7f}, 1.3f, u);
        f.title("Every machine is missing a piece.", {0, -0.65f}, 0.5f, u);
        for (size_t c = 0; c < kClearCoinAt.size(); ++c) {
            if (t < kClearCoinAt[c]) continue;
            float s = 0.7f * popOut((t - kClearCoinAt[c]) / 0.25f);
            f.sprite("coin-clear", {-1.5f + 1.5f * static_cast<float>(c), c == 1 ? 2.55f : 2.35f}, 0, {s, s});
        }
    }
}

}  // namespace

const std::vector<std::string>& videoSprites() {
    static const std::vector<std::string> names = {"bg-sky",      "ground",      "pillar", "ledge-stone",
                                                   "coin",        "plank",       "target-ball",
                                                   "goal-basket", "coin-clear"};
    return names;
}

void buildVideoPicture(const OverlayView& view, SpriteLibrary& library, int width, int height, DrawList& out) {
    const ScreenRect& pic = view.picture;
    const float u = view.unit;
    const OverlayView::Playback& play = view.playback;
    using Phase = LocalAds::Phase;
    const bool film = play.phase == Phase::Playing || play.phase == Phase::Ended;

    // Nothing is drawn under the video: the screen is cleared to ink, the letterbox's colour.
    out.background = kInk;
    Frame frame(pic, height, library, out);
    if (film) {
        drawFilm(frame, out, height, pic, static_cast<float>(play.pictureTime()));
        // The letterbox, drawn over the picture's edges so nothing of the film strays outside it.
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        fill(out, height, {0, 0, pic.x, h}, kInk);
        fill(out, height, {pic.x + pic.w, 0, w - pic.x - pic.w, h}, kInk);
        fill(out, height, {0, 0, w, pic.y}, kInk);
        fill(out, height, {0, pic.y + pic.h, w, h - pic.y - pic.h}, kInk);

        fill(out, height, view.strip, {kInk.r, kInk.g, kInk.b, 0.55f});
        shape(out, height, view.track, ShapeStyle::Track, u);
        // The bar grows in steps of a few pixels: each new width is a new picture to rasterise.
        ScreenRect bar = view.track;
        const float step = std::max(1.0f, std::round(bar.h * 0.25f));
        bar.w = std::clamp(std::round(bar.w * std::clamp(view.playback.progress(), 0.0f, 1.0f) / step) * step, bar.h, bar.w);
        shape(out, height, bar, ShapeStyle::Bar, u);
        text(out, height, view.timeRect, view.timeText, 40 * u, TextAlign::Left);
        if (!view.badgeText.empty()) {
            shape(out, height, view.badge, ShapeStyle::Badge, u);
            text(out, height, view.badge, view.badgeText, 40 * u, TextAlign::Center);
        }
        if (play.phase == Phase::Ended) fill(out, height, pic, {kInk.r, kInk.g, kInk.b, 0.5f});
    } else if (play.phase == Phase::Loading) {
        // Three coins bob one after another under the words while it tries.
        float t = static_cast<float>(play.time);
        for (int c = 0; c < 3; ++c) {
            float lift = std::max(0.0f, std::sin(t * 2 * kPi / 0.9f - static_cast<float>(c) * 0.9f));
            frame.sprite("coin", {-0.9f + 0.9f * static_cast<float>(c), -0.35f + 0.3f * lift});
        }
    }
}

}  // namespace vel
