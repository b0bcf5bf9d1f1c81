// Bodies, colliders and force areas as level data gives them; bad values are errors that name the
// file, the object and the field.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/DataError.h"
#include "platform/TempDir.h"
#include "platform/physics/AreaEffector2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "support/PhysicsKit.h"
#include "support/TestEngine.h"

using namespace vel;
namespace fs = std::filesystem;

namespace {

// Lays out a small project in the folder and starts an engine on it. The caller's array of objects
// is wrapped into one scene file, and a build order naming that scene lets loadSceneNow("Physics")
// find it.
std::unique_ptr<Engine> engineWithScene(const TempDir& dir, const std::string& objectsJson) {
    fs::create_directories(dir.path() / "scenes");
    // The sprites come along because the polygon cases name pictures: "ell" has to be found, and
    // "nope" has to be the one that is missing.
    fs::copy(test::testDataDir() / "sprites", dir.path() / "sprites", fs::copy_options::recursive);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the engine starts. The build order below relies on the same thing.
    std::ofstream(dir.path() / "scenes" / "Physics.json")
        << R"({"format": 1, "objects": )" << objectsJson << "}";
    std::ofstream(dir.path() / "build-order.json") << R"({"format": 1, "scenes": ["Physics"]})";
    return test::makeEngine(dir.path());
}

TEST(PhysicsDataTest, EveryFieldReadsFromLevelData) {
    // Declared before the engine, so it is destroyed after it and the folder object outlives its
    // reader.
    TempDir dir;
    auto engine = engineWithScene(dir, R"([
      {"name": "Part", "position": [1, 2], "components": [
        {"type": "Rigidbody2D", "bodyType": "dynamic", "isKinematic": true, "gravityScale": 0.5, "mass": 3,
         "velocity": [1, 2], "angularVelocity": 45, "constraints": ["freezePositionX", "freezeRotation"],
         "linearDrag": 0.1, "angularDrag": 0.2, "continuousCollision": true},
        {"type": "BoxCollider2D", "size": [2, 1], "offset": [0.5, 0], "isTrigger": true,
         "material": {"friction": 0.1, "bounciness": 0.9}},
        {"type": "CircleCollider2D", "radius": 0.25, "enabled": false},
        {"type": "CapsuleCollider2D", "size": [2, 0.5], "direction": "horizontal"},
        {"type": "PolygonCollider2D", "paths": [[[0, 0], [1, 0], [0, 1]], [[2, 2], [3, 2], [3, 3]]]},
        {"type": "PolygonCollider2D", "sprite": "ell"}]},
      {"name": "Fan", "components": [
        {"type": "BoxCollider2D", "isTrigger": true},
        {"type": "AreaEffector2D", "forceAngle": 45, "useGlobalAngle": true, "forceMagnitude": 12}]},
      {"name": "Held", "components": [{"type": "Rigidbody2D", "constraints": "freezeAll", "bodyType": "static"}]}
    ])");
    engine->loadSceneNow("Physics");
    GameObject* part = engine->find("Part");
    ASSERT_NE(part, nullptr);
    auto* rb = part->getComponent<Rigidbody2D>();
    EXPECT_TRUE(rb->isKinematic());  // the flag wins over bodyType
    EXPECT_EQ(rb->gravityScale(), 0.5f);
    EXPECT_EQ(rb->mass(), 3.0f);
    // Loading applies the freezes whatever the order of the fields: velocity is given before
    // constraints in the data, yet its x is still dropped.
    EXPECT_EQ(rb->velocity(), Vec2(0, 2));   // x is frozen
    EXPECT_EQ(rb->angularVelocity(), 0.0f);  // so is the turn
    EXPECT_EQ(rb->constraints(),
              RigidbodyConstraints2D::FreezePositionX | RigidbodyConstraints2D::FreezeRotation);
    EXPECT_FLOAT_EQ(rb->linearDrag(), 0.1f);
    EXPECT_FLOAT_EQ(rb->angularDrag(), 0.2f);
    EXPECT_TRUE(rb->continuousCollision());
    auto* box = part->getComponent<BoxCollider2D>();
    EXPECT_EQ(box->size(), Vec2(2, 1));
    EXPECT_EQ(box->offset(), Vec2(0.5f, 0));
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->material(), (PhysicsMaterial2D{0.1f, 0.9f}));
    EXPECT_EQ(box->attachedRigidbody(), rb);
    auto* circle = part->getComponent<CircleCollider2D>();
    // A disabled collider still loads as a component, but it stays out of the simulation.
    EXPECT_FALSE(circle->enabled());
    EXPECT_FALSE(circle->inSimulation());
    EXPECT_EQ(part->getComponent<CapsuleCollider2D>()->direction(), CapsuleDirection2D::Horizontal);
    auto polys = part->getComponents<PolygonCollider2D>();
    ASSERT_EQ(polys.size(), 2u);
    // The two outlines are separate triangles, so each gives one convex piece.
    EXPECT_EQ(polys[0]->pieces().size(), 2u);
    EXPECT_EQ(polys[1]->sprite(), "ell");
    // This outline comes from the picture, so only a lower bound on the number of pieces is
    // checked.
    EXPECT_GE(polys[1]->pieces().size(), 2u);
    auto* fx = engine->find("Fan")->getComponent<AreaEffector2D>();
    EXPECT_EQ(fx->forceAngle, 45.0f);
    EXPECT_TRUE(fx->useGlobalAngle);
    EXPECT_EQ(fx->forceMagnitude, 12.0f);
    // Constraints may also be given as a single word instead of a list.
    EXPECT_EQ(engine->find("Held")->getComponent<Rigidbody2D>()->constraints(),
              RigidbodyConstraints2D::FreezeAll);
    // Placed where the data put them: the box reaches from x 0.5 to 2.5 around (1.5, 2).
    auto at = engine->system<PhysicsWorld>().collidersAtPoint({2.4f, 2.4f});
    // In y the box reaches from 1.5 to 2.5, so the point lies 0.1 inside both the right and the
    // top edge. Without the offset the box would end at x 2 and miss it.
    EXPECT_NE(std::find(at.begin(), at.end(), box), at.end());
}

// One faulty component, and the field name that the error has to report for it.
struct BadCase {
    const char* what;
    const char* component;
    const char* field;
};

class PhysicsBadDataTest : public ::testing::TestWithParam<BadCase> {};

// The faulty component sits on a child, so the reported path has to include the parent:
// "Holder/Thing".
TEST_P(PhysicsBadDataTest, NamesTheFileObjectAndField) {
    const BadCase& c = GetParam();
    TempDir dir;
    auto engine = engineWithScene(
        dir, std::string(R"([{"name": "Holder", "children": [{"name": "Thing", "components": [)") +
                 c.component + "]}]}]");
    try {
        engine->loadSceneNow("Physics");
        // Reached only if the load threw nothing. An exception of another type passes the catch
        // below and fails the test too.
        FAIL() << "no error for " << c.what;
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "scenes/Physics.json") << c.what;
        EXPECT_EQ(e.objectPath(), "Holder/Thing") << c.what;
        EXPECT_EQ(e.field(), c.field) << c.what << ": " << e.what();
    }
}

// A fault inside a material is reported under "material", not under the inner key, while a
// misspelt name is reported as it was written. The crossing outline joins (0, 0) to (1, 1) and (1,
// 0) to (0, 1), which meet at (0.5, 0.5).
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBadDataTest,
    ::testing::Values(
        BadCase{"unknown body type", R"({"type": "Rigidbody2D", "bodyType": "floaty"})", "bodyType"},
        BadCase{"unknown constraint", R"({"type": "Rigidbody2D", "constraints": ["freezeZ"]})",
                "constraints"},
        BadCase{"constraint not a list", R"({"type": "Rigidbody2D", "constraints": 3})", "constraints"},
        BadCase{"misspelt field", R"({"type": "Rigidbody2D", "bodytype": "static"})", "bodytype"},
        BadCase{"unknown material field", R"({"type": "BoxCollider2D", "material": {"grip": 1}})",
                "material"},
        BadCase{"negative friction", R"({"type": "BoxCollider2D", "material": {"friction": -1}})",
                "material"},
        BadCase{"unknown direction", R"({"type": "CapsuleCollider2D", "direction": "diagonal"})",
                "direction"},
        BadCase{"outline of two points", R"({"type": "PolygonCollider2D", "paths": [[[0, 0], [1, 0]]]})",
                "paths"},
        BadCase{"crossing outline",
                R"({"type": "PolygonCollider2D", "paths": [[[0, 0], [1, 1], [1, 0], [0, 1]]]})", "paths"},
        BadCase{"missing picture", R"({"type": "PolygonCollider2D", "sprite": "nope"})", "sprite"}),
    [](const auto& p) {
        // GoogleTest names may not contain spaces, so "unknown body type" becomes
        // "unknown_body_type".
        std::string n = p.param.what;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

}  // namespace
