// Cost of drawing one frame of a level-sized scene: 60 sprites (a fifth of them turned, some
// moving every frame), 10 world labels and one canvas, at 1280 × 720 and 2560 × 1440.
// BuildDrawList is the engine's share (ordering, layout); Paint adds the pixels, off-screen with
// SDL's software renderer, the same code the window runs. PaintVideoFrame is a frame of the
// rewarded video over that level.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/device/Painter.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/UIElement.h"
#include "platform/services/Services.h"

namespace {

const char* const kPictures[] = {"crate", "wheel", "plank", "domino", "coin", "ball-light", "incline-left",
                                 "ledge-wood", "block-stone", "bucket", "beam-metal", "pillar"};

std::unique_ptr<vel::Engine> levelScene() {
    vel::registerEngineTypes(vel::registry());
    auto engine = std::make_unique<vel::Engine>(vel::EngineConfig{VELLINOR_SOURCE_DATA_DIR});
    vel::Engine& e = *engine;
    vel::GameObject& cam = e.createObject("Main Camera");
    cam.transform().setLocalPosition({0, 0, -10});
    cam.addComponent<vel::Camera>();
    vel::GameObject& bg = e.createObject("Background");
    bg.transform().setLocalPosition({0, 0, 20});
    bg.addComponent<vel::SpriteRenderer>().setSprite({"bg-sky"});
    for (int i = 1; i < 60; ++i) {
        vel::GameObject& o = e.createObject("Part " + std::to_string(i));
        o.transform().setLocalPosition({-8 + (i % 12) * 1.4f, -4 + (i / 12) * 1.8f, static_cast<float>(i % 3)});
        if (i % 5 == 0) o.transform().setLocalEulerAngles({0, 0, 15.0f * i});
        o.addComponent<vel::SpriteRenderer>().setSprite({kPictures[i % 12]});
    }
    for (int i = 0; i < 10; ++i) {
        vel::GameObject& o = e.createObject("Label " + std::to_string(i));
        o.transform().setLocalPosition({-7 + i * 1.5f, 3.5f, -1});
        auto& t = o.addComponent<vel::TextLabel>();
        t.setText(std::to_string(i + 1));
        t.fontSize = 0.4f;
    }
    vel::GameObject& canvas = e.createObject("Hud");
    canvas.addComponent<vel::Canvas>();
    vel::GameObject& goal = e.createObject("Goal Text", &canvas);
    auto& text = goal.addComponent<vel::UIText>();
    text.setText("Roll the ball into the basket.");
    text.setAnchor({0.5f, 1});
    text.size = {1200, 90};
    for (int i = 0; i < 3; ++i) {
        vel::GameObject& b = e.createObject("Button " + std::to_string(i), &canvas);
        auto& img = b.addComponent<vel::UIImage>();
        img.setSprite({"button-play"});
        img.setAnchor({0, 1});
        img.position = {100.0f + i * 150, -200};
        img.size = {130, 130};
    }
    e.runFrames(1);
    return engine;
}

// Turns the fifth parts a little each frame: their pictures are drawn turned anew every frame.
void move(vel::Engine& e, int frame) {
    for (int i = 5; i < 60; i += 5)
        if (vel::GameObject* o = e.find("Part " + std::to_string(i)))
            o->transform().setLocalEulerAngles({0, 0, 15.0f * i + frame * 0.5f});
}

void BM_BuildDrawList(benchmark::State& state) {
    auto engine = levelScene();
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    vel::DrawList list;
    int frame = 0;
    for (auto _ : state) {
        move(*engine, ++frame);
        engine->system<vel::RenderWorld>().buildDrawList(w, h, list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_BuildDrawList)->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMicrosecond);

void BM_PaintFrame(benchmark::State& state) {
    auto engine = levelScene();
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        vel::Painter painter(renderer, std::filesystem::path(VELLINOR_SOURCE_DATA_DIR) / "sprites");
        vel::DrawList list;
        engine->system<vel::RenderWorld>().buildDrawList(w, h, list);
        painter.paint(list);  // pictures and texts rasterised once, as after a scene load
        int frame = 0;
        for (auto _ : state) {
            move(*engine, ++frame);
            engine->system<vel::RenderWorld>().buildDrawList(w, h, list);
            painter.paint(list);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_PaintFrame)->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

// The first frame after a scene load or a window resize: every picture rasterised at the new size.
void BM_PaintFirstFrame(benchmark::State& state) {
    auto engine = levelScene();
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        vel::Painter painter(renderer, std::filesystem::path(VELLINOR_SOURCE_DATA_DIR) / "sprites");
        vel::DrawList list;
        for (auto _ : state) {
            painter.clearCache();
            engine->system<vel::RenderWorld>().buildDrawList(w, h, list);
            painter.paint(list);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_PaintFirstFrame)->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

// A frame of the rewarded video over the level: the film moves and its progress bar grows every
// frame, so some of its pictures and the bar are rasterised anew each time.
void BM_PaintVideoFrame(benchmark::State& state) {
    auto engine = levelScene();
    auto owned = std::make_unique<vel::LocalAds>();
    vel::LocalAds& ads = *owned;
    vel::Services::install(std::move(owned));
    ads.update(0);
    ads.initialize("4812056", false);
    ads.update(vel::LocalAds::kReadyDelay);
    ads.show("Rewarded_Android");
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        vel::Painter painter(renderer, std::filesystem::path(VELLINOR_SOURCE_DATA_DIR) / "sprites");
        vel::DrawList list;
        engine->system<vel::RenderWorld>().buildDrawList(w, h, list);
        painter.paint(list);  // the level's pictures and the film's scenery rasterised once
        int frame = 0;
        for (auto _ : state) {
            // Round and round the film's first 5.5 s, one 60th of a second a frame.
            ads.update(vel::LocalAds::kReadyDelay + (frame++ % 330) / 60.0);
            engine->system<vel::RenderWorld>().buildDrawList(w, h, list);
            painter.paint(list);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    vel::Services::reset();
}
BENCHMARK(BM_PaintVideoFrame)->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

}  // namespace
