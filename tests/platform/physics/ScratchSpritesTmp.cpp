/*
 * Asks the physics world for the polygon pieces of each entry in the sprites folder and prints
 * their number, vertices, summed area and the time the call took, then the log. It asserts
 * nothing.
 */
#include <gtest/gtest.h>
#include <chrono>
#include "platform/physics/PolygonGeometry.h"
#include "support/TestEngine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/Log.h"
TEST(ScratchSpritesTmp, All) {
    auto engine = test::makeEngine(test::gameDataDir());
    auto& w = engine->system<vel::PhysicsWorld>();
    for (auto& e : std::filesystem::directory_iterator(test::gameDataDir() / "sprites")) {
        std::string n = e.path().stem().string();
        auto t0 = std::chrono::steady_clock::now();
        auto& pieces = w.spritePieces(n);
        auto t1 = std::chrono::steady_clock::now();
        size_t verts = 0; float area = 0;
        // The areas are signed, so pieces wound in opposite directions would cancel in the sum.
        for (auto& p : pieces) { verts += p.size(); area += vel::geom::signedArea(p); }
        printf("%-28s pieces %3zu verts %4zu area %7.3f  %6.1f ms\n", n.c_str(), pieces.size(), verts, area,
               std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    for (auto& l : vel::Log::lines()) printf("LOG %s\n", l.text.c_str());
}
