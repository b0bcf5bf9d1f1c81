#include <gtest/gtest.h>
#include "level/LevelFixture.h"
namespace {
class Probe : public test::LevelTest {};
TEST_F(Probe, A) {
    open("7");
    std::vector<vel::RenderWorld::UIEntry> entries;
    engine->system<vel::RenderWorld>().collectInterface(1280, 720, entries);
    for (auto& e : entries) printf("%s %.1f %.1f %.1f %.1f a=%.2f\n", e.element->gameObject().name.c_str(), e.rect.x, e.rect.y, e.rect.w, e.rect.h, e.tint.a);
}
}
