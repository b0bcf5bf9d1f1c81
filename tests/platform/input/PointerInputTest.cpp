// Pointer routing: front-most collider, the ancestor fallback, drags and release to the pressed
// object, interface buttons first, touches and their phases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "platform/input/HitArea.h"
#include "platform/input/Input.h"
#include "platform/input/PointerInput.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UIButton.h"
#include "platform/render/UIElement.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

#if __has_include("platform/physics/PhysicsWorld.h")
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#define POINTER_TEST_PHYSICS 1
#endif

using ::testing::ElementsAre;
using test::journal;

namespace {

// Takes pointer events and notes them in the journal.
class PointerProbe final : public vel::Behaviour {
public:
    std::string label;
    bool handlesPointer() const override { return true; }
    void onPointerDown() override { journal().push_back(label + ":down"); }
    void onPointerDrag() override { journal().push_back(label + ":drag"); }
    void onPointerUp() override { journal().push_back(label + ":up"); }
};

// A stand-in collider for routing tests: a box around the object's position.
class HitBox final : public vel::Behaviour {
public:
    vel::Vec2 half{0.5f, 0.5f};
    bool contains(vel::Vec2 p) const {
        vel::Vec3 c = transform().position();
        return std::abs(p.x - c.x) <= half.x && std::abs(p.y - c.y) <= half.y;
    }
};

void gather(vel::GameObject& o, vel::Vec2 p, std::vector<vel::GameObject*>& out) {
    if (auto* h = o.getComponent<HitBox>(); h && h->isActiveAndEnabled() && h->contains(p)) out.push_back(&o);
    for (auto& c : o.children()) gather(*c, p, out);
}

class PointerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        vel::Screen::setSize(1280, 720);
        engine = test::makeEngine();
        vel::GameObject& cam = engine->createObject("Main Camera");
        cam.tag = "MainCamera";
        cam.transform().setLocalPosition({0, 0, -10});
        cam.addComponent<vel::Camera>();
        input = &engine->system<vel::PointerInput>();
        input->setWorldHitTest([this](vel::Vec2 p) {
            std::vector<vel::GameObject*> out;
            for (vel::GameObject* r : engine->roots()) gather(*r, p, out);
            return out;
        });
        journal().clear();
    }
    void TearDown() override { vel::Screen::setSize(1280, 720); }

    vel::GameObject& box(const std::string& name, vel::Vec3 at, const char* probe, vel::GameObject* parent = nullptr) {
        vel::GameObject& o = engine->createObject(name, parent);
        o.transform().setLocalPosition(at);
        o.addComponent<HitBox>();
        if (probe) o.addComponent<PointerProbe>().label = probe;
        return o;
    }
    // Window pixels (origin top-left) of a world point, for a camera at the origin.
    static vel::Vec2 px(float wx, float wy) { return {640 + wx * 72, 360 - wy * 72}; }

    std::unique_ptr<vel::Engine> engine;
    vel::PointerInput* input = nullptr;
};

TEST_F(PointerInputTest, TheFrontMostColliderTakesThePressAndKeepsDragsAndTheRelease) {
    box("Back", {0, 0, 0}, "back");
    box("Front", {0.2f, 0, -2.1f}, "front");
    box("Middle", {-0.2f, 0, -1}, "middle");
    box("Away", {4, 0, 0}, "away");

    input->pointerDown(0, px(0, 0));
    engine->runFrames(1);
    EXPECT_THAT(journal(), ElementsAre("front:down"));  // no drag in the frame of the press
    EXPECT_EQ(input->pressedObject(), engine->find("Front"));

    // A drag every following frame while held, moved or not; the release goes to the pressed
    // object although the pointer is over another one by then.
    input->pointerMove(0, px(4, 0));
    engine->runFrames(2);
    input->pointerUp(0, px(4, 0));
    engine->runFrames(2);
    EXPECT_THAT(journal(), ElementsAre("front:down", "front:drag", "front:drag", "front:up"));
    EXPECT_EQ(input->pressedObject(), nullptr);
}

TEST_F(PointerInputTest, APressOnAColliderWithoutAHandlerGoesToTheNearestAncestorThatHasOne) {
    vel::GameObject& part = engine->createObject("Part");
    part.addComponent<PointerProbe>().label = "part";
    vel::GameObject& holder = engine->createObject("Holder", &part);
    box("TouchBox", {0, 0, 0}, nullptr, &holder);
    box("Button", {3, 0, 0}, "button", &part);   // a child with its own handler keeps its presses
    vel::GameObject& lone = engine->createObject("Lone");
    box("Nobody", {-3, 0, 0}, nullptr, &lone);   // no handler anywhere up the chain

    for (vel::Vec2 at : {px(0, 0), px(3, 0), px(-3, 0)}) {
        input->pointerDown(0, at);
        engine->runFrames(1);
        input->pointerUp(0, at);
        engine->runFrames(1);
    }
    EXPECT_THAT(journal(), ElementsAre("part:down", "part:up", "button:down", "button:up"));
}

TEST_F(PointerInputTest, AnInterfaceButtonAboveAColliderTakesThePress) {
    box("Crate", {0, 0, 0}, "crate").getComponent<HitBox>()->half = {2, 2};
    vel::GameObject& screen = engine->createObject("Screen");
    screen.addComponent<vel::Canvas>();
    auto& rec = screen.addComponent<test::Recorder>();
    rec.label = "screen";
    vel::GameObject& play = engine->createObject("Play", &screen);
    auto& img = play.addComponent<vel::UIImage>();
    img.size = {300, 300};  // 200 × 200 screen pixels around the centre at 1280 × 720
    auto& button = play.addComponent<vel::UIButton>();
    button.bind(nullptr, "Ping");
    journal().clear();
    auto pingCount = [] { return std::count(journal().begin(), journal().end(), "screen:Ping"); };

    input->pointerDown(0, px(0, 0));
    engine->runFrames(1);
    EXPECT_TRUE(vel::Input::isPointerOverInterface());
    EXPECT_TRUE(button.showsPressed());
    EXPECT_EQ(pingCount(), 0);  // a release button acts on the release
    input->pointerUp(0, px(0, 0));
    engine->runFrames(1);
    EXPECT_EQ(pingCount(), 1);
    EXPECT_FALSE(button.showsPressed());

    // Released away from the button: no click, and the collider below never hears of it.
    input->pointerDown(0, px(0, 0));
    engine->runFrames(1);
    input->pointerMove(0, px(0.2f, 2));
    engine->runFrames(1);
    EXPECT_FALSE(button.showsPressed());
    input->pointerUp(0, px(0.2f, 2));
    engine->runFrames(1);
    EXPECT_EQ(pingCount(), 1);

    // A press button acts at once; a non-interactable one takes the press and does nothing.
    button.trigger = vel::ButtonTrigger::Press;
    input->pointerDown(0, px(0, 0));
    engine->runFrames(1);
    EXPECT_EQ(pingCount(), 2);
    input->pointerUp(0, px(0, 0));
    button.interactable = false;
    input->pointerDown(0, px(0, 0));
    input->pointerUp(0, px(0, 0));
    engine->runFrames(1);
    EXPECT_EQ(pingCount(), 2);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "crate:down"), 0);

    // Off the button the press reaches the world.
    input->pointerDown(0, px(1.8f, 1.8f));
    engine->runFrames(1);
    EXPECT_FALSE(vel::Input::isPointerOverInterface());
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "crate:down"), 1);
}

TEST_F(PointerInputTest, AHitAreaTakesOnlyPressesThatNoColliderTakes) {
    // A small button with a grown margin to its right, over a part's edge and over scenery.
    vel::GameObject& button = box("Button", {0, 0, -1}, "button");
    button.getComponent<HitBox>()->half = {0.25f, 0.25f};
    auto& margin = button.addComponent<vel::HitArea>();
    margin.size = {2, 1};
    margin.offset = {0.75f, 0};
    box("Part", {1.5f, 0, 0}, "part").getComponent<HitBox>()->half = {0.3f, 0.3f};
    box("Scenery", {0.6f, 0, -3}, nullptr).getComponent<HitBox>()->half = {0.1f, 0.5f};
    // A second margin in front of the first where they meet.
    vel::GameObject& other = box("Other", {0, 3, -2}, "other");
    auto& otherMargin = other.addComponent<vel::HitArea>();
    otherMargin.size = {1, 6};

    struct Case {
        float x, y;
        const char* taker;  // nullptr: nothing takes it
    };
    const Case cases[] = {
        {0, 0, "Button"},      // its own collider
        {1.5f, 0, "Part"},     // the margin never takes a press from what lies there
        {1.0f, 0.4f, "Button"},  // the margin where nothing else is
        {0.6f, 0, "Button"},   // scenery in front, without a handler, does not swallow it
        {0, 0.45f, "Other"},   // where margins meet, the front-most
        {1.7f, 0.45f, "Button"},
        {2.0f, -0.6f, nullptr},  // beyond every area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        vel::Vec2 at = px(c.x, c.y);
        vel::GameObject* got = input->worldTargetAt({at.x, 720 - at.y});
        EXPECT_EQ(got ? got->name : "nothing", c.taker ? c.taker : "nothing");
    }

    // The margin turns and scales with its object, and takes nothing while switched off.
    button.transform().setLocalEulerAngles({0, 0, -90});
    vel::Vec2 up = px(0, -1.4f);
    EXPECT_EQ(input->worldTargetAt({up.x, 720 - up.y}), &button);
    margin.setEnabled(false);
    EXPECT_EQ(input->worldTargetAt({up.x, 720 - up.y}), nullptr);

    // The press itself goes where worldTargetAt says.
    margin.setEnabled(true);
    input->pointerDown(0, up);
    engine->runFrames(1);
    EXPECT_EQ(input->pressedObject(), &button);
    EXPECT_THAT(journal(), ElementsAre("button:down"));
}

TEST_F(PointerInputTest, AButtonsHitSizeGrowsWhereItTakesPressesEvenlyAroundItsPicture) {
    vel::GameObject& screen = engine->createObject("Screen");
    screen.addComponent<vel::Canvas>();  // 1920 x 1080 reference, scaled to the 720 height: 2/3
    screen.addComponent<test::Recorder>().label = "screen";
    vel::GameObject& sound = engine->createObject("Sound", &screen);
    sound.addComponent<vel::UIImage>().size = {90, 90};  // 60 x 60 pixels at the centre
    auto& button = sound.addComponent<vel::UIButton>();
    button.bind(nullptr, "Ping");
    button.hitSize = {150, 120};  // 100 x 80 pixels
    vel::RenderWorld& world = engine->system<vel::RenderWorld>();
    auto hit = [&](float dx, float dy) { return world.raycastInterface({640 + dx, 360 + dy}, 1280, 720).button; };
    EXPECT_EQ(hit(49, 39), &button);
    EXPECT_EQ(hit(-49, -39), &button);
    EXPECT_EQ(hit(51, 0), nullptr);
    EXPECT_EQ(hit(0, 41), nullptr);
    // A hit size smaller than the picture leaves the picture's own rectangle.
    button.hitSize = {10, 10};
    EXPECT_EQ(hit(29, 29), &button);
}

TEST_F(PointerInputTest, TouchesReportPhasesAndMovementWithYUp) {
    input->pointerDown(3, {100, 700});
    engine->runFrames(1);
    ASSERT_EQ(vel::Input::touchCount(), 1);
    EXPECT_EQ(vel::Input::touch(0).phase, vel::TouchPhase::Began);
    EXPECT_EQ(vel::Input::touch(0).position, vel::Vec2(100, 20));  // origin bottom-left
    EXPECT_EQ(vel::Input::pointerPosition(), vel::Vec2(100, 20));

    input->pointerMove(3, {110, 650});  // the finger goes up the screen
    engine->runFrames(1);
    EXPECT_EQ(vel::Input::touch(0).phase, vel::TouchPhase::Moved);
    EXPECT_EQ(vel::Input::touch(0).deltaPosition, vel::Vec2(10, 50));
    engine->runFrames(1);
    EXPECT_EQ(vel::Input::touch(0).phase, vel::TouchPhase::Stationary);
    EXPECT_EQ(vel::Input::touch(0).deltaPosition, vel::Vec2(0, 0));

    // A second finger counts but presses nothing; simulated fingers add to the count.
    input->pointerDown(4, {600, 300});
    input->setExtraTouches(2);
    engine->runFrames(1);
    EXPECT_EQ(vel::Input::touchCount(), 4);
    EXPECT_EQ(vel::Input::pointerPosition(), vel::Vec2(110, 70));
    EXPECT_EQ(vel::Input::touch(3).phase, vel::TouchPhase::Stationary);

    input->setExtraTouches(0);
    input->pointerUp(3, {110, 650});
    engine->runFrames(1);
    EXPECT_EQ(vel::Input::touchCount(), 2);  // a lifted finger is still seen, as Ended, in its frame
    EXPECT_EQ(vel::Input::touch(0).phase, vel::TouchPhase::Ended);
    EXPECT_FALSE(vel::Input::pointerHeld());
    engine->runFrames(1);
    EXPECT_EQ(vel::Input::touchCount(), 1);
    EXPECT_EQ(vel::Input::touch(0).fingerId, 4);
}

TEST_F(PointerInputTest, AKeyPressLastsItsFrameAndIsTakenOnceButNotUnderAnOverlay) {
    using vel::Input;
    using vel::Key;
    input->keyDown(Key::Back);
    EXPECT_FALSE(Input::keyPressed(Key::Back));  // fed events wait for the frame's pointer phase
    engine->runFrames(1);
    EXPECT_TRUE(Input::keyPressed(Key::Back));
    EXPECT_FALSE(Input::keyPressed(Key::Escape));
    EXPECT_TRUE(Input::takeKeyPress(Key::Back));
    EXPECT_FALSE(Input::takeKeyPress(Key::Back));  // one press acts in one place
    EXPECT_FALSE(Input::keyPressed(Key::Back));

    input->keyDown(Key::Escape);
    engine->runFrames(1);
    EXPECT_TRUE(Input::keyPressed(Key::Escape));
    engine->runFrames(1);
    EXPECT_FALSE(Input::takeKeyPress(Key::Escape));  // not taken in its frame: gone with it

    // The leaderboard covers the screen: keys reach no behaviour, as presses do not.
    auto board = std::make_unique<vel::LocalLeaderboard>();
    board->showBoard("board");
    vel::Services::install(std::move(board));
    input->keyDown(Key::Escape);
    engine->runFrames(1);
    EXPECT_FALSE(Input::keyPressed(Key::Escape));
    vel::Services::reset();
}

TEST_F(PointerInputTest, APressedObjectThatIsDestroyedGetsNothingMore) {
    vel::GameObject& b = box("Brittle", {0, 0, 0}, "brittle");
    input->pointerDown(0, px(0, 0));
    engine->runFrames(1);
    engine->destroy(&b);
    engine->runFrames(1);  // the drag of this frame still reaches it; it goes at the frame's end
    input->pointerUp(0, px(0, 0));
    engine->runFrames(2);
    EXPECT_THAT(journal(), ElementsAre("brittle:down", "brittle:drag"));
}

#ifdef POINTER_TEST_PHYSICS
// The same routing through real colliders: triggers take presses, a disabled collider does not,
// equal z goes to the one made later (it is drawn in front).
TEST_F(PointerInputTest, PressesFindRealCollidersTriggersIncludedDisabledOnesNot) {
    engine->system<vel::PhysicsWorld>();
    vel::PointerInput& real = engine->system<vel::PointerInput>();
    real.setWorldHitTest(nullptr);
    auto part = [&](const char* name, vel::Vec3 at, bool trigger) -> vel::BoxCollider2D& {
        vel::GameObject& o = engine->createObject(name);
        o.transform().setLocalPosition(at);
        auto& c = o.addComponent<vel::BoxCollider2D>();
        c.setTrigger(trigger);
        o.addComponent<PointerProbe>().label = name;
        return c;
    };
    part("scenery", {0, 0, 0}, false);
    part("shelf", {0, 0, -1}, true);
    vel::BoxCollider2D& off = part("off", {0, 0, -3}, false);
    off.setEnabled(false);
    part("twin", {0, 0, -1}, true);
    engine->runFrames(1);
    journal().clear();

    real.pointerDown(0, px(0.1f, 0.1f));
    engine->runFrames(1);
    real.pointerUp(0, px(0.1f, 0.1f));
    engine->runFrames(1);
    EXPECT_THAT(journal(), ElementsAre("twin:down", "twin:up"));
}
#endif

}  // namespace
