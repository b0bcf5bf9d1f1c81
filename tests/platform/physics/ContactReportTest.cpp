// Contact reports: trigger begins and ends for every pair of body kinds (checked against a
// brute-force overlap reference over a recorded run), collision begins, who hears a report, the
// delivery order, and the ends that disabling, re-typing, deactivating and destroying cause.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/physics/PolygonCollider2D.h"
#include "support/PhysicsKit.h"
#include "support/TestEngine.h"

using namespace vel;
using test::addBody;
using test::addBox;
using test::addCircle;
using test::contacts;
using test::makeObject;
using test::steps;
using ::testing::ElementsAre;

namespace {

using PairSet = std::set<std::pair<uint64_t, uint64_t>>;

// Rebuilds, from the reports alone, which pairs overlap now, as (own, other) creation indexes:
// what a behaviour could know.
class PairRecorder final : public Behaviour {
public:
    PairSet* pairs = nullptr;
    int* enters = nullptr;
    int* exits = nullptr;
    void onTriggerEnter(Collider2D& other) override {
        EXPECT_TRUE(pairs->insert(key(other)).second)
            << gameObject().name << " entered " << other.gameObject().name << " twice";
        ++*enters;
    }
    void onTriggerExit(Collider2D& other) override {
        EXPECT_EQ(pairs->erase(key(other)), 1u)
            << gameObject().name << " left " << other.gameObject().name << " unentered";
        ++*exits;
    }

private:
    std::pair<uint64_t, uint64_t> key(const Collider2D& other) const {
        return {gameObject().getComponent<Collider2D>()->creationIndex(), other.creationIndex()};
    }
};

// The brute-force pairs as both sides should have heard them.
PairSet bothSides(b2World& w) {
    PairSet out;
    for (auto [a, b] : test::bruteForceTriggerPairs(w)) {
        out.insert({a, b});
        out.insert({b, a});
    }
    return out;
}

// Moves a static collider by hand every physics step, as a drag moves a part.
class HandMover final : public Behaviour {
public:
    Vec2 perStep;
    void fixedUpdate() override { transform().setPosition(transform().position() + Vec3(perStep)); }
};

class ContactReportTest : public ::testing::Test {
protected:
    void SetUp() override { contacts().clear(); }
    std::unique_ptr<Engine> engine = test::makeEngine();
    PhysicsWorld& world() { return engine->system<PhysicsWorld>(); }
};

// ---------- every pair of body kinds ----------

enum class Kind { Dynamic, Kinematic, StaticBody, NoBody };
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Dynamic:
            return "Dynamic";
        case Kind::Kinematic:
            return "Kinematic";
        case Kind::StaticBody:
            return "StaticBody";
        default:
            return "NoBody";
    }
}

struct KindCase {
    Kind mover, target;
    bool moverTrigger, targetTrigger;
};

std::vector<KindCase> allKindCases() {
    std::vector<KindCase> out;
    for (Kind m : {Kind::Dynamic, Kind::Kinematic, Kind::StaticBody, Kind::NoBody})
        for (Kind t : {Kind::Dynamic, Kind::Kinematic, Kind::StaticBody, Kind::NoBody})
            for (auto [mt, tt] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}})
                out.push_back({m, t, mt, tt});
    return out;
}

class BodyKindPairTest : public ContactReportTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BodyKindPairTest, TriggerBeginsAndEndsOnceAndMatchesTheOverlapsEveryStep) {
    const KindCase& kc = GetParam();
    PairSet pairs;
    int enters = 0, exits = 0;
    auto build = [&](const char* name, Kind kind, Vec2 pos, bool trigger, bool moves) -> GameObject& {
        GameObject& o = makeObject(*engine, name, pos, 20);
        Rigidbody2D* rb = nullptr;
        if (kind == Kind::Dynamic) rb = &addBody(o, BodyType::Dynamic, 0);
        if (kind == Kind::Kinematic) rb = &addBody(o, BodyType::Kinematic);
        if (kind == Kind::StaticBody) rb = &addBody(o, BodyType::Static);
        if (moves) {
            if (kind == Kind::Dynamic || kind == Kind::Kinematic)
                rb->setVelocity({3, 0});
            else
                o.addComponent<HandMover>().perStep = {3 * TimeState::kFixedStep, 0};
        }
        if (moves)
            addCircle(o, 0.4f, trigger);
        else
            addBox(o, {1, 1}, trigger);
        auto& rec = o.addComponent<PairRecorder>();
        rec.pairs = &pairs;
        rec.enters = &enters;
        rec.exits = &exits;
        return o;
    };
    build("Mover", kc.mover, {-3, 0.2f}, kc.moverTrigger, true);
    build("Target", kc.target, {0, 0}, kc.targetTrigger, false);

    for (int i = 0; i < 100; ++i) {  // two seconds: across and out the other side
        steps(*engine, 1);
        ASSERT_EQ(pairs, bothSides(world().box2d())) << "step " << i;
    }
    EXPECT_EQ(enters, 2);  // one begin, heard on both sides
    EXPECT_EQ(exits, 2);
    EXPECT_TRUE(pairs.empty());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, BodyKindPairTest, ::testing::ValuesIn(allKindCases()), [](const auto& p) {
    const KindCase& k = p.param;
    return std::string(kindName(k.mover)) + (k.moverTrigger ? "Trigger" : "Solid") + "Over" +
           kindName(k.target) + (k.targetTrigger ? "Trigger" : "Solid");
});

TEST_F(ContactReportTest, DraggedPartOverSceneryPartsAndCoinsMatchesBruteForceOverARecordedRun) {
    PairSet pairs;
    int enters = 0, exits = 0;
    auto listen = [&](GameObject& o) {
        auto& r = o.addComponent<PairRecorder>();
        r.pairs = &pairs;
        r.enters = &enters;
        r.exits = &exits;
        o.addComponent<test::ContactLog>();
    };
    // Scenery (no body), a placed part (kinematic trigger), a coin (static trigger), a crate resting.
    GameObject& wall = makeObject(*engine, "Wall", {-2, 0});
    addBox(wall, {1, 3});
    GameObject& placed = makeObject(*engine, "Placed", {1, 0.5f});
    addBody(placed, BodyType::Kinematic);
    addBox(placed, {1.2f, 0.8f}, true);
    GameObject& coin = makeObject(*engine, "Coin1", {4, -0.3f});
    addCircle(coin, 0.3f, true);
    GameObject& floor = makeObject(*engine, "Floor", {0, -1.5f});
    addBox(floor, {30, 1});
    GameObject& crate = makeObject(*engine, "Crate", {6, -0.45f});
    addBody(crate, BodyType::Dynamic);
    addBox(crate, {1, 1});
    // The held part: kinematic trigger polygon moved by hand along a wavy path.
    GameObject& held = makeObject(*engine, "Held", {-5, 0});
    addBody(held, BodyType::Kinematic);
    addBox(held, {0.8f, 0.8f}, true);
    for (GameObject* o : {&wall, &placed, &coin, &crate, &held}) listen(*o);

    for (int i = 0; i < 300; ++i) {
        float x = -5 + i * 0.05f;
        held.transform().setPosition({x, 0.4f * std::sin(i * 0.1f), 0});
        held.transform().setEulerZ(i * 3.0f);
        steps(*engine, 1);
        ASSERT_EQ(pairs, bothSides(world().box2d())) << "step " << i;
        // What the world says the held part touches is what its reports told it.
        const Collider2D& own = *held.getComponent<Collider2D>();
        PairSet heard, told;
        for (auto [a, b] : pairs)
            if (a == own.creationIndex()) heard.insert({a, b});
        for (const Collider2D* c : world().triggerContacts(own)) told.insert({own.creationIndex(), c->creationIndex()});
        ASSERT_EQ(told, heard) << "step " << i;
    }
    // The held part met each thing once, in the order it passed them.
    std::vector<std::string> held_;
    for (auto& line : contacts())
        if (line.rfind("Held ", 0) == 0) held_.push_back(line);
    EXPECT_THAT(held_,
                ElementsAre("Held enter Wall", "Held exit Wall", "Held enter Placed", "Held exit Placed",
                            "Held enter Coin1", "Held exit Coin1", "Held enter Crate", "Held exit Crate"));
    EXPECT_EQ(enters, 8);  // four meetings, each heard on both sides; nothing else overlaps a trigger
    EXPECT_EQ(exits, 8);
}

// ---------- who hears ----------

TEST_F(ContactReportTest, ReportsReachTheCollidersObjectAndItsBodysObjectOnceEach) {
    GameObject& part = makeObject(*engine, "Part", {0, 0});
    addBody(part, BodyType::Kinematic);
    auto& partLog = part.addComponent<test::ContactLog>();
    GameObject& tip = makeObject(*engine, "Tip", {0, 0}, 0, &part);
    addBox(tip, {1, 1}, true);
    auto& tipLog = tip.addComponent<test::ContactLog>();
    addCircle(part, 0.7f, true);  // the body's own trigger over the tip: one body never touches itself
    GameObject& handle = makeObject(*engine, "Handle", {0.2f, 0}, 0, &part);
    addBox(handle, {1, 1});
    GameObject& self = makeObject(*engine, "Self", {5, 0});  // collider on the body's own object
    addBody(self, BodyType::Dynamic, 0);
    addBox(self, {1, 1}, true);
    auto& selfLog = self.addComponent<test::ContactLog>();
    GameObject& wall = makeObject(*engine, "Wall", {0, 0});
    addBox(wall, {0.5f, 0.5f});
    auto& wallLog = wall.addComponent<test::ContactLog>();
    GameObject& wall2 = makeObject(*engine, "Wall2", {5, 0});
    addBox(wall2, {0.5f, 0.5f});

    steps(*engine, 1);
    EXPECT_EQ(tipLog.enters, 1);
    EXPECT_EQ(partLog.enters, 2);  // its own trigger's contact, and its child's
    EXPECT_EQ(selfLog.enters, 1);  // once, though its object is both
    EXPECT_EQ(wallLog.enters, 2);  // the tip and the part's trigger, neither doubled by the body
    EXPECT_THAT(contacts(),
                ::testing::UnorderedElementsAre("Tip enter Wall", "Part enter Wall", "Part enter Wall",
                                                "Wall enter Tip", "Wall enter Part", "Self enter Wall2"));

    // A disabled behaviour hears nothing.
    partLog.setEnabled(false);
    tip.transform().setLocalPosition({3, 3, 0});
    steps(*engine, 1);
    EXPECT_EQ(tipLog.exits, 1);
    EXPECT_EQ(partLog.exits, 0);
    EXPECT_EQ(tipLog.enters, 1);  // moving past the handle, on its own body, met nothing
}

TEST_F(ContactReportTest, CollisionBeginsOncePerColliderPairWithTheOthersDetails) {
    GameObject& ground = makeObject(*engine, "Ground", {0, 0});
    addBox(ground, {10, 1});
    auto& groundLog = ground.addComponent<test::ContactLog>();
    // An arch lands on both legs at once, two pieces of one collider: still one collision.
    GameObject& ell = makeObject(*engine, "Arch", {0, 3});
    Rigidbody2D& rb = addBody(ell, BodyType::Dynamic);
    auto& arch = ell.addComponent<PolygonCollider2D>();
    arch.setPaths({{{-1, 0}, {-0.6f, 0}, {-0.6f, 0.7f}, {0.6f, 0.7f}, {0.6f, 0}, {1, 0}, {1, 1}, {-1, 1}}});
    ASSERT_GE(arch.pieces().size(), 2u);
    auto& ellLog = ell.addComponent<test::ContactLog>();
    float vy = 0;
    for (int i = 0; i < 100 && ellLog.hits == 0; ++i) {
        vy = rb.velocity().y;
        steps(*engine, 1);
    }
    ASSERT_EQ(ellLog.hits, 1);
    EXPECT_EQ(groundLog.hits, 1);
    const Collision2D& c = ellLog.last;
    EXPECT_EQ(c.gameObject, &ground);
    EXPECT_EQ(c.collider, ground.getComponent<Collider2D>());
    EXPECT_EQ(c.otherCollider, ell.getComponent<Collider2D>());
    EXPECT_EQ(c.rigidbody, nullptr);  // scenery has no Rigidbody2D
    // The ground comes up at us as fast as we fell (the step's own pull of gravity aside).
    EXPECT_NEAR(c.relativeVelocity.y, -vy, 9.81f * TimeState::kFixedStep + 0.01f);
    EXPECT_NEAR(c.relativeVelocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(c.point.y, 0.5f, 0.05f);
    const Collision2D& g = groundLog.last;
    EXPECT_EQ(g.rigidbody, &rb);
    EXPECT_EQ(g.relativeVelocity.y, -c.relativeVelocity.y);
    steps(*engine, 100);  // resting: no more begins
    EXPECT_EQ(ellLog.hits, 1);

    // Growing the colliders while they touch is no new collision either.
    ground.getComponent<BoxCollider2D>()->setSize({12, 1});
    ell.transform().setLocalScale({1.1f, 1, 1});
    steps(*engine, 10);
    EXPECT_EQ(ellLog.hits, 1);
}

// ---------- order ----------

TEST_F(ContactReportTest, ReportsComeInCreationOrderExitsFirst) {
    GameObject& a = makeObject(*engine, "A", {0, 0});
    addBox(a, {1, 1}, true);
    GameObject& target = makeObject(*engine, "Target", {10, 0});
    addBox(target, {1, 1});
    GameObject& b = makeObject(*engine, "B", {10, 0});
    addBox(b, {1, 1}, true);
    GameObject& c = makeObject(*engine, "C", {0.2f, 0});
    addBox(c, {1, 1}, true);
    for (GameObject* o : {&c, &a, &target, &b})
        o->addComponent<test::ContactLog>();  // listeners in another order

    steps(*engine, 1);
    EXPECT_THAT(contacts(), ElementsAre("A enter C", "C enter A", "Target enter B", "B enter Target"));
    contacts().clear();
    // Between steps: B is switched off (its end waits for the step); A moves onto the target.
    b.getComponent<Collider2D>()->setEnabled(false);
    a.transform().setPosition({10, 0, 0});
    EXPECT_TRUE(contacts().empty());
    steps(*engine, 1);
    EXPECT_THAT(contacts(), ElementsAre("Target exit B", "B exit Target", "A exit C", "C exit A",
                                        "A enter Target", "Target enter A"));
}

// ---------- ends from changes ----------

TEST_F(ContactReportTest, DisablingRetypingAndDeactivatingEndContactsWithEndReports) {
    GameObject& coin = makeObject(*engine, "Coin", {0, 0});
    CircleCollider2D& coinCollider = addCircle(coin, 0.5f, true);
    coin.addComponent<test::ContactLog>();
    GameObject& ball = makeObject(*engine, "Ball", {0, 0});
    addBody(ball, BodyType::Kinematic);  // never pushed out when the coin turns solid
    CircleCollider2D& ballCollider = addCircle(ball, 0.5f);
    ball.addComponent<test::ContactLog>();
    steps(*engine, 1);
    ASSERT_THAT(contacts(), ElementsAre("Coin enter Ball", "Ball enter Coin"));

    struct Change {
        const char* what;
        std::function<void()> off, on;
    };
    const Change changes[] = {
        {"disable", [&] { coinCollider.setEnabled(false); }, [&] { coinCollider.setEnabled(true); }},
        {"solid", [&] { coinCollider.setTrigger(false); }, [&] { coinCollider.setTrigger(true); }},
        {"deactivate", [&] { coin.setActive(false); }, [&] { coin.setActive(true); }},
        {"disable other", [&] { ballCollider.setEnabled(false); }, [&] { ballCollider.setEnabled(true); }},
    };
    for (const Change& ch : changes) {
        contacts().clear();
        ch.off();
        steps(*engine, 2);
        if (std::string(ch.what) == "deactivate")  // an inactive object's behaviours hear nothing
            EXPECT_THAT(contacts(), ElementsAre("Ball exit Coin")) << ch.what;
        else
            EXPECT_THAT(contacts(), ElementsAre("Coin exit Ball", "Ball exit Coin")) << ch.what;
        contacts().clear();
        ch.on();
        steps(*engine, 1);
        EXPECT_THAT(contacts(), ElementsAre("Coin enter Ball", "Ball enter Coin")) << ch.what;
    }
}

// Collects itself on the first touch and switches its collider off, as a coin does.
class SelfDisabler final : public Behaviour {
public:
    void onTriggerEnter(Collider2D&) override { gameObject().getComponent<Collider2D>()->setEnabled(false); }
};

TEST_F(ContactReportTest, EndsCausedWhileDeliveringComeInTheSamePass) {
    GameObject& coin = makeObject(*engine, "Coin", {0, 0});
    addCircle(coin, 0.5f, true);
    coin.addComponent<SelfDisabler>();
    coin.addComponent<test::ContactLog>();
    GameObject& ball = makeObject(*engine, "Ball", {0, 0});
    addBody(ball, BodyType::Dynamic, 0);
    addCircle(ball, 0.5f);
    ball.addComponent<test::ContactLog>();
    steps(*engine, 1);
    EXPECT_THAT(contacts(),
                ElementsAre("Coin enter Ball", "Ball enter Coin", "Coin exit Ball", "Ball exit Coin"));
    contacts().clear();
    steps(*engine, 3);
    EXPECT_TRUE(contacts().empty());
}

TEST_F(ContactReportTest, DestroyingAnObjectEndsItsContactsAtTheEndOfTheFrame) {
    GameObject& coin = makeObject(*engine, "Coin", {0, 0});
    addCircle(coin, 0.5f, true);
    coin.addComponent<test::ContactLog>();
    GameObject& part = makeObject(*engine, "Part", {0, 0});
    addBody(part, BodyType::Kinematic);
    GameObject& tip = makeObject(*engine, "Tip", {0, 0}, 0, &part);
    addBox(tip, {1, 1}, true);
    part.addComponent<test::ContactLog>();
    steps(*engine, 1);
    contacts().clear();

    engine->destroy(&coin);
    engine->frame(0);  // no step: the destroy alone ends the contact
    EXPECT_THAT(contacts(), ElementsAre("Part exit Coin"));
    contacts().clear();

    // A child destroyed alone: its body's object still hears, and the body carries on.
    GameObject& other = makeObject(*engine, "Other", {0, 0});
    addBox(other, {1, 1}, true);
    steps(*engine, 1);
    contacts().clear();
    engine->destroy(&tip);
    engine->frame(0);
    EXPECT_THAT(contacts(), ElementsAre("Part exit Other"));
    EXPECT_NE(part.getComponent<Rigidbody2D>(), nullptr);
    steps(*engine, 2);
}

}  // namespace
