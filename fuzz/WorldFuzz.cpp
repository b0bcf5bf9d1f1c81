// What reaches the simulation: scenes and templates loaded and run, animator controllers played,
// outlines split into the convex pieces Box2D takes.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzTargets.h"
#include "app/AppFrame.h"
#include "core/LevelManager.h"
#include "game/Registration.h"
#include "platform/DataError.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/SpriteLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/input/Screen.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonGeometry.h"
#include "platform/services/Services.h"

namespace fuzz {
namespace fs = std::filesystem;

namespace {

// One app start's worth of process-wide state, fresh for each input and put back after it.
class World {
public:
    World() {
        registerTypesOnce();
        vel::Prefs::use(&store_);
        vel::Audio::use(&audio_);
        vel::Services::reset();
        vel::Services::install(std::make_unique<vel::DesktopLinks>(""));
        core::resetSharedState();
        vel::Log::clear();
        vel::Screen::setSize(1280, 720);
    }
    ~World() {
        vel::Services::reset();
        vel::Audio::use(nullptr);
        vel::Prefs::use(nullptr);
        core::resetSharedState();
        vel::Log::clear();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Loads `scene` in a new engine over the fuzz data and runs `frames` frames: a data error is
    // the expected refusal; anything else escaping is a fault.
    void run(const std::string& scene, int frames) {
        try {
            vel::Engine engine({fuzzDataDir()});
            engine.system<app::AppFrame>();
            game::startUp(engine);
            engine.loadSceneNow(scene);
            for (int i = 0; i < frames; ++i) engine.frame(vel::Engine::kHeadlessFrame);
            checkBodies(engine);
        } catch (const vel::DataError& e) {
            if (std::getenv("VELLINOR_FUZZ_VERBOSE")) std::fprintf(stderr, "data error: %s\n", e.what());
        }
    }

private:
    static void checkBodies(vel::Engine& engine) {
        vel::PhysicsWorld* world = engine.findSystem<vel::PhysicsWorld>();
        if (!world) return;
        for (b2Body* b = world->box2d().GetBodyList(); b; b = b->GetNext()) {
            b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
            FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(b->GetAngle()), "a body's pose is not finite");
            FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y), "a body's velocity is not finite");
        }
    }

    vel::PrefsStore store_;
    vel::NullAudioDevice audio_;
};

}  // namespace

// The input is a scene file, then a NUL and a template named "Fuzz T" that it may use.
int sceneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t nul = in.find('\0');
    const fs::path dir = fuzzDataDir();
    writeBytes(dir / "scenes" / "Fuzz.json", in.substr(0, nul));
    std::error_code ec;
    if (nul != std::string_view::npos)
        writeBytes(dir / "templates" / "Fuzz T.json", in.substr(nul + 1));
    else
        fs::remove(dir / "templates" / "Fuzz T.json", ec);
    World world;
    world.run("Fuzz", 30);
    return 0;
}

// The input is an animator controller, played on a sprite for 60 frames with its bools flipped.
int animationInput(const uint8_t* data, size_t size) {
    const fs::path dir = fuzzDataDir();
    writeBytes(dir / "animations" / "fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    writeBytes(dir / "scenes" / "Fuzz Animation.json", R"({"format": 1, "objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographicSize": 5}]},
        {"name": "Thing", "components": [{"type": "SpriteRenderer", "sprite": "coin"},
                                         {"type": "Animator", "controller": "fuzz"}],
         "children": [{"name": "Knob", "components": [{"type": "SpriteRenderer", "sprite": "coin"}]}]}]})");
    World world;
    try {
        vel::Engine engine({dir});
        engine.system<app::AppFrame>();
        engine.loadSceneNow("Fuzz Animation");
        vel::GameObject* thing = engine.find("Thing");
        vel::Animator* animator = thing ? thing->getComponent<vel::Animator>() : nullptr;
        FUZZ_CHECK(animator, "the animator is missing");
        const vel::AnimatorController* c = animator->controllerData();
        for (int i = 0; i < 60; ++i) {
            if (c && !c->parameters.empty() && i % 7 == 0) {
                const auto& p = c->parameters[static_cast<size_t>(i / 7) % c->parameters.size()];
                animator->setBool(p.name, (i / 7) % 2 == 0);
            }
            engine.frame(vel::Engine::kHeadlessFrame);
        }
        vel::Vec3 p = thing->transform().position();
        FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "a tween moved the object to no place");
    } catch (const vel::DataError& e) {
        if (std::getenv("VELLINOR_FUZZ_VERBOSE")) std::fprintf(stderr, "data error: %s\n", e.what());
    }
    return 0;
}

namespace {

// Every piece is one Box2D takes as it is: 3 to 8 corners, convex, counter-clockwise, finite.
void checkPieces(const std::vector<vel::geom::Outline>& pieces) {
    for (const vel::geom::Outline& piece : pieces) {
        FUZZ_CHECK(piece.size() >= 3 && piece.size() <= static_cast<size_t>(vel::geom::kMaxPieceVertices),
                   "a piece with the wrong number of corners");
        b2Vec2 v[b2_maxPolygonVertices];
        for (size_t i = 0; i < piece.size(); ++i) {
            FUZZ_CHECK(std::isfinite(piece[i].x) && std::isfinite(piece[i].y), "a corner that is not finite");
            v[i].Set(piece[i].x, piece[i].y);
        }
        FUZZ_CHECK(vel::geom::signedArea(piece) > 0, "a piece turning clockwise");
        b2PolygonShape shape;
        shape.Set(v, static_cast<int32>(piece.size()));
        FUZZ_CHECK(shape.Validate(), "a piece Box2D finds not convex");
    }
}

}  // namespace

// The input is a mode byte, then either corner pairs (two floats each, any bits at all, or
// 16-bit whole numbers in hundredths) or a small picture's alpha (a width byte, then samples).
int outlineInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0 || mode == 1) {
        vel::geom::Outline outline;
        const size_t step = mode == 0 ? 8 : 4;
        for (size_t i = 0; i + step <= size; i += step) {
            vel::Vec2 p;
            if (mode == 0) {
                std::memcpy(&p.x, data + i, 4);
                std::memcpy(&p.y, data + i + 4, 4);
            } else {
                int16_t x, y;
                std::memcpy(&x, data + i, 2);
                std::memcpy(&y, data + i + 2, 2);
                p = {x / 100.0f, y / 100.0f};
            }
            outline.push_back(p);
        }
        checkPieces(vel::geom::convexPieces(outline));
        if (outline.size() >= 3 && outline.size() <= vel::geom::kMaxOutlinePoints && vel::geom::isSimple(outline))
            checkPieces(vel::geom::convexPieces(vel::geom::simplifyClosed(outline, 0.05f)));
        return 0;
    }
    if (size < 2) return 0;
    vel::RasterImage img;
    img.width = 1 + data[0] % 64;
    img.height = static_cast<int>(std::min<size_t>(64, (size - 1) / static_cast<size_t>(img.width)));
    if (img.height == 0) return 0;
    img.rgba.assign(static_cast<size_t>(img.width * img.height) * 4, 0);
    for (int k = 0; k < img.width * img.height; ++k) img.rgba[static_cast<size_t>(k) * 4 + 3] = data[1 + k];
    for (const vel::geom::Outline& o : vel::geom::traceAlpha(img, {img.width / 64.0f, img.height / 64.0f}, 1.0f)) {
        FUZZ_CHECK(o.size() <= vel::geom::kMaxOutlinePoints, "a traced outline over the corner limit");
        FUZZ_CHECK(vel::geom::isSimple(o), "a traced outline that crosses itself");
        checkPieces(vel::geom::convexPieces(o));
    }
    return 0;
}

}  // namespace fuzz
