// Touch targets on a phone: every button of every scene and every template in the game's data is
// a fingertip wide (7 mm on a 6-inch 19.5:9 phone, at 2340 x 1080), no two buttons' press areas
// overlap, and a part's own buttons never stand between the finger and the part. The data folders
// are walked, so scenes and templates added later are held to the same rule without a change here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "parts/Part.h"
#include "platform/DataError.h"
#include "platform/DataLoader.h"
#include "platform/GameObject.h"
#include "platform/TempDir.h"
#include "platform/input/HitArea.h"
#include "platform/input/PointerInput.h"
#include "platform/input/PressAreas.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/Services.h"
#include "support/FreshProcess.h"
#include "support/TestEngine.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using vel::PressArea;
using vel::Vec2;

constexpr int kWidth = 2340, kHeight = 1080;
const float kFingerPx = vel::kFingerShare * kHeight;  // 118.4

std::vector<std::string> dataNames(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string named(const std::string& s) { return "\"" + s + "\""; }

// Two convex outlines share more than a hairline (separating axes, with half a pixel of slack).
bool overlap(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    for (const auto* poly : {&a, &b})
        for (size_t i = 0; i < poly->size(); ++i) {
            Vec2 p = (*poly)[i], q = (*poly)[(i + 1) % poly->size()];
            Vec2 axis{p.y - q.y, q.x - p.x};
            float len = std::sqrt(axis.x * axis.x + axis.y * axis.y);
            if (len < 1e-4f) continue;
            auto range = [&](const std::vector<Vec2>& pts) {
                float lo = INFINITY, hi = -INFINITY;
                for (Vec2 v : pts) {
                    float d = (v.x * axis.x + v.y * axis.y) / len;
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
                return std::pair{lo, hi};
            };
            auto [alo, ahi] = range(a);
            auto [blo, bhi] = range(b);
            if (std::min(ahi, bhi) - std::max(alo, blo) <= 0.5f) return false;
        }
    return true;
}

// The press areas of one button: everything that hands a press to the same taker.
struct Button {
    std::string name;
    bool interface = false;  // the canvases' and overlays' layer, which presses meet before the world
    std::vector<const PressArea*> areas;
    float size() const {  // the largest fingertip square side any one of its areas offers
        float best = 0;
        for (const PressArea* a : areas) best = std::max(best, std::min(a->box.w, a->box.h));
        return best;
    }
};

std::vector<Button> buttonsOf(const std::vector<PressArea>& areas) {
    std::vector<Button> out;
    for (const PressArea& a : areas) {
        if (a.drags) continue;  // a part or a drag handle: not a button
        bool ui = a.kind == PressArea::Kind::Interface || a.kind == PressArea::Kind::Overlay;
        std::string name = a.kind == PressArea::Kind::Overlay ? a.label : a.target->name;
        auto same = [&](const Button& b) {
            return b.interface == ui && (b.areas.front()->target ? b.areas.front()->target == a.target : b.name == name);
        };
        auto it = std::find_if(out.begin(), out.end(), same);
        if (it == out.end()) {
            out.push_back({name, ui, {}});
            it = out.end() - 1;
        }
        it->areas.push_back(&a);
    }
    return out;
}

// Each button a fingertip wide; no two buttons of the same layer with overlapping areas.
void judge(const std::vector<PressArea>& areas, const std::string& where, std::vector<std::string>& problems) {
    std::vector<Button> buttons = buttonsOf(areas);
    for (const Button& b : buttons)
        if (b.size() < kFingerPx) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.0f px", static_cast<double>(b.size()));
            problems.push_back(where + ": " + named(b.name) + " takes presses over " + buf + ", less than a fingertip (" +
                               std::to_string(static_cast<int>(std::ceil(kFingerPx))) + " px)");
        }
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            if (buttons[i].interface != buttons[j].interface) continue;
            bool met = false;
            for (const PressArea* a : buttons[i].areas)
                for (const PressArea* b : buttons[j].areas)
                    for (const auto& oa : a->outlines)
                        for (const auto& ob : b->outlines) met = met || overlap(oa, ob);
            if (met)
                problems.push_back(where + ": the press areas of " + named(buttons[i].name) + " and " +
                                   named(buttons[j].name) + " overlap");
        }
}

std::string lines(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += "\n  " + s;
    return out;
}

// One app start at the reference phone's size.
class PhoneProcess {
public:
    PhoneProcess() {
        beginProcess(store, audio);
        store->setInt(core::kSound, 1);
        vel::Screen::setSize(kWidth, kHeight);
    }
    ~PhoneProcess() {
        engine.reset();
        endProcess();
    }
    std::unique_ptr<vel::PrefsStore> store;
    std::unique_ptr<vel::NullAudioDevice> audio;
    std::unique_ptr<vel::Engine> engine;
};

TEST(TouchTargetTest, EveryButtonOfEverySceneIsAFingertipWideAndClearOfTheOthers) {
    // Every scene a player can reach: those of the build order that exist (levels are added as they
    // are made). The developer playgrounds outside it ("Demo Devices" looks from twice as far away to
    // show every station at once) are not shown to players.
    std::vector<std::string> problems;
    std::vector<std::string> scenes;
    {
        auto probe = makeEngine(gameDataDir());
        for (const std::string& s : probe->buildOrder())
            if (probe->loader().sceneExists(s)) scenes.push_back(s);
    }
    ASSERT_GT(scenes.size(), 10u);
    for (const std::string& scene : scenes) {
        PhoneProcess app;
        app.engine = makeEngine(gameDataDir());
        game::startUp(*app.engine);
        app.engine->loadSceneNow(scene);
        app.engine->runFrames(2);  // set-up done: the panel, the shelf, the intro screen stand
        judge(vel::pressAreas(*app.engine, kWidth, kHeight), "scene " + named(scene), problems);
    }
    EXPECT_TRUE(problems.empty()) << lines(problems);
}

TEST(TouchTargetTest, TheOutsideServicesOverlaysHaveFingertipButtons) {
    // The desktop's stand-ins for the phone's own dialog, leaderboard and video player.
    std::vector<std::string> problems;
    PhoneProcess app;
    app.engine = makeEngine(gameDataDir());
    game::startUp(*app.engine);
    app.engine->loadSceneNow("UI02 Game Title");
    auto frames = [&](int n) {  // the services' reports come between frames, as the app's frame brings them
        for (int i = 0; i < n; ++i) {
            vel::Services::update(app.engine->time().realtime);
            app.engine->runFrames(1);
        }
    };
    auto look = [&](const std::string& what) {
        frames(2);
        std::vector<PressArea> areas = vel::pressAreas(*app.engine, kWidth, kHeight);
        ASSERT_TRUE(std::any_of(areas.begin(), areas.end(), [](const PressArea& a) { return a.kind == PressArea::Kind::Overlay; }))
            << what;
        judge(areas, what, problems);
    };
    vel::DialogService& dialog = vel::Services::dialog();
    dialog.create("Unlock Next Level", "Watch a video?");
    dialog.addPositiveButton("YES", [] {});
    dialog.addNeutralButton("NO", [] {});
    dialog.show();
    look("the dialog");
    static_cast<vel::LocalDialog&>(dialog).choose(vel::DialogButton::Neutral);
    vel::Services::leaderboard().showBoard(core::kLeaderboardId);
    look("the leaderboard");
    static_cast<vel::LocalLeaderboard&>(vel::Services::leaderboard()).dismiss();
    vel::Services::ads().initialize("1234567", false);
    frames(60);  // the placements are ready half a second later
    vel::Services::ads().show("Rewarded_Android");
    look("the video while it plays");
    frames(60 * 7);
    look("the video once it has ended");
    EXPECT_TRUE(problems.empty()) << lines(problems);
}

// ---- templates: each built alone on an empty stage; a part placed there as a player places it ----

// Points spread over a convex outline (world units), its corners pulled in a little.
std::vector<Vec2> samplesIn(const vel::ShapePiece& piece) {
    std::vector<Vec2> out;
    if (piece.circle) {
        for (int r = 0; r <= 3; ++r)
            for (int k = 0; k < 12; ++k) {
                float rad = piece.radius * 0.95f * r / 3.0f, t = 6.2831853f * k / 12.0f;
                out.push_back({piece.center.x + rad * std::cos(t), piece.center.y + rad * std::sin(t)});
            }
        return out;
    }
    Vec2 c{0, 0};
    for (int i = 0; i < piece.count; ++i) c += piece.points[static_cast<size_t>(i)];
    c = c * (1.0f / piece.count);
    for (int i = 0; i < piece.count; ++i) {
        Vec2 a = piece.points[static_cast<size_t>(i)], b = piece.points[static_cast<size_t>((i + 1) % piece.count)];
        for (int s = 0; s < 4; ++s) {
            Vec2 edge = a + (b - a) * (s / 4.0f);
            for (float k : {0.95f, 0.6f, 0.25f}) out.push_back(c + (edge - c) * k);
        }
    }
    return out;
}

bool under(const std::string& name, const vel::GameObject* o) {
    for (; o; o = o->parent())
        if (o->name == name) return true;
    return false;
}

class TemplateStage {
public:
    TemplateStage() {
        const fs::path game = gameDataDir();
        for (const char* link : {"sprites", "sounds", "music", "templates", "animations"})
            if (fs::exists(game / link)) fs::create_symlink(game / link, data / link);
        fs::create_directory(data / "scenes");
        vel::writeFile(data / "scenes" / "Stage.json", R"({"format": 1, "objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
             "components": [{"type": "Camera", "orthographicSize": 5}]}]})");
        vel::writeFile(data / "build-order.json", R"({"format": 1, "scenes": ["Stage"]})");
    }
    vel::TempDir data;
};

class TemplateTest : public ::testing::Test {
protected:
    void open() {
        app = std::make_unique<PhoneProcess>();
        core::LevelManager::levelPaused = false;  // as after the intro's Play
        app->engine = makeEngine(stage.data.path());
        game::startUp(*app->engine);
        app->engine->loadSceneNow("Stage");
        input = &app->engine->system<vel::PointerInput>();
    }
    void close() {
        input = nullptr;
        app.reset();
    }
    vel::Engine& engine() { return *app->engine; }
    Vec2 windowPx(Vec2 world) const {
        vel::Vec3 s = vel::Camera::main()->worldToScreen({world.x, world.y, 0});
        return {s.x, static_cast<float>(kHeight) - s.y};
    }
    vel::GameObject* takerAt(Vec2 world) const {
        vel::Vec3 s = vel::Camera::main()->worldToScreen({world.x, world.y, 0});
        return input->worldTargetAt({s.x, s.y});
    }
    // Press where the part stands on the shelf and drag it to `to`, as a finger would; the finger
    // stays down (the part's frame and buttons show from the first drag on).
    bool hold(vel::GameObject& part, Vec2 to) {
        Vec2 from = windowPx(part.transform().position().xy());
        input->pointerDown(0, from);
        engine().runFrames(1);
        if (input->pressedObject() != &part) {
            input->pointerUp(0, from);
            engine().runFrames(1);
            return false;
        }
        finger = windowPx(to);
        for (int i = 1; i <= 10; ++i) {
            input->pointerMove(0, from + (finger - from) * (i / 10.0f));
            engine().runFrames(1);
        }
        return true;
    }
    // Lets go; whether the part was placed there.
    bool letGo(vel::GameObject& part) {
        input->pointerUp(0, finger);
        engine().runFrames(4);
        return part.getComponent<parts::Part>()->isUsed();
    }
    bool place(vel::GameObject& part, Vec2 to) { return hold(part, to) && letGo(part); }

    // Each of the part's buttons takes a press on its picture, and in its grown area away from the
    // part: at the area's middle and its far corner. Every point of the part's drawn shapes takes the part.
    void checkButtons(vel::GameObject& made, const std::string& where, std::vector<std::string>& problems) {
        const Vec2 centre = made.transform().position().xy();
        int shown = 0;
        for (const char* b : {"Back2shelfX", "FlipButton"}) {
            vel::GameObject* button = made.find(b);
            if (!button || !button->activeInHierarchy()) continue;
            ++shown;
            if (takerAt(button->transform().position().xy()) != button)
                problems.push_back(where + ": a press on the picture of " + named(b) + " does not reach it");
            for (vel::HitArea* h : input->hitAreas()) {
                if (&h->gameObject() != button) continue;
                std::vector<Vec2> c = h->worldCorners();
                Vec2 mid = (c[0] + c[2]) * 0.5f;
                auto away = [&](Vec2 p) { return (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y); };
                Vec2 far = *std::max_element(c.begin(), c.end(), [&](Vec2 a, Vec2 z) { return away(a) < away(z); });
                for (Vec2 p : {mid, far + (mid - far) * 0.05f})
                    if (vel::GameObject* got = takerAt(p); got != button)
                        problems.push_back(where + ": a press in the grown area of " + named(b) + " goes to " +
                                           (got ? named(got->name) : std::string("nothing")));
            }
        }
        if (shown == 0) problems.push_back(where + ": shows no button");
        // The part's shapes that are drawn: an invisible trigger pad is no place a player aims at.
        std::vector<vel::Collider2D*> shapes;
        for (vel::Collider2D* c : engine().findSystem<vel::PhysicsWorld>()->colliders()) {
            auto* picture = c->gameObject().getComponent<vel::SpriteRenderer>();
            if (c->isActiveAndEnabled() && !c->pressMargin() && picture && picture->visible() &&
                under(made.name, &c->gameObject()) && !under("Back2shelfX", &c->gameObject()) &&
                !under("FlipButton", &c->gameObject()))
                shapes.push_back(c);
        }
        int stolen = 0;
        for (vel::Collider2D* c : shapes)
            for (const vel::ShapePiece& piece : c->worldPieces())
                for (Vec2 p : samplesIn(piece)) {
                    vel::GameObject* got = takerAt(p);
                    stolen += got && (under("Back2shelfX", got) || under("FlipButton", got));
                }
        if (stolen > 0)
            problems.push_back(where + ": its buttons take " + std::to_string(stolen) + " presses on the part's own shapes");
    }
    Vec2 finger;

    TemplateStage stage;
    std::unique_ptr<PhoneProcess> app;
    vel::PointerInput* input = nullptr;
};

TEST_F(TemplateTest, EveryTemplatesButtonsAreFingertipWideAndAPlacedPartsButtonsLeaveThePartToTheFinger) {
    std::vector<std::string> problems;
    const std::vector<std::string> templates = dataNames(gameDataDir() / "templates");
    ASSERT_FALSE(templates.empty());
    int partsPlaced = 0;
    for (const std::string& name : templates) {
        SCOPED_TRACE(name);
        const std::string where = "template " + named(name);
        open();
        // Made as level set-up makes a shelf part: in slot 0, named "(Clone)".
        vel::GameObject* made = nullptr;
        try {
            made = engine().instantiate(name, {core::LevelManager::kSlotPositions[0], -3.4f, 0});
            engine().runFrames(1);
        } catch (const vel::DataError& e) {
            problems.push_back(where + ": cannot be built alone: " + e.what());
            close();
            continue;
        }
        auto* part = made->getComponent<parts::Part>();
        if (part && made->find("Frame")) {
            // Held over the stage (its buttons show from the first drag), then let go there.
            if (!hold(*made, {0, 0.5f})) {
                problems.push_back(where + ": a press where it stands on the shelf does not take it");
                close();
                continue;
            }
            checkButtons(*made, where + " (held)", problems);
            judge(vel::pressAreas(engine(), kWidth, kHeight), where + " (held)", problems);
            if (letGo(*made)) {
                ++partsPlaced;
                checkButtons(*made, where + " (placed)", problems);
                // Mirrored by its flip button: the buttons keep their sides, their grown areas theirs.
                if (vel::GameObject* flip = made->find("FlipButton"); flip && flip->activeInHierarchy()) {
                    Vec2 at = windowPx(flip->transform().position().xy());
                    input->pointerDown(0, at);
                    engine().runFrames(1);
                    input->pointerUp(0, at);
                    engine().runFrames(20);
                    if (part->hFlip() * part->vFlip() != -1 && !(part->hFlipOption && part->vFlipOption))
                        problems.push_back(where + ": its flip button did not flip it");
                    checkButtons(*made, where + " (flipped)", problems);
                    judge(vel::pressAreas(engine(), kWidth, kHeight), where + " (flipped)", problems);
                }
            }
        }
        judge(vel::pressAreas(engine(), kWidth, kHeight), where, problems);
        close();
    }
    EXPECT_GT(partsPlaced, 10);  // the walk really reached the placed parts' buttons
    EXPECT_TRUE(problems.empty()) << lines(problems);
}

TEST_F(TemplateTest, AButtonsGrownAreaGivesWayToANeighbourAndToTheControlPanel) {
    open();
    vel::GameObject* panel = engine().instantiate("Control Panel", {6.25f, 4.37f, -4.1f});
    vel::GameObject* a = engine().instantiate("Crate", {core::LevelManager::kSlotPositions[0], -3.4f, 0});
    vel::GameObject* b = engine().instantiate("Crate", {core::LevelManager::kSlotPositions[1], -3.4f, 0});
    engine().runFrames(1);
    ASSERT_TRUE(place(*a, {0, 0.5f}));
    ASSERT_TRUE(place(*b, {1.9f, 1.9f}));
    vel::GameObject* back = a->find("Back2shelfX");
    ASSERT_TRUE(back && back->activeInHierarchy());
    const Vec2 pic = back->transform().position().xy();
    EXPECT_EQ(takerAt(pic), back);                        // its picture
    EXPECT_EQ(takerAt({pic.x + 0.4f, pic.y + 0.6f}), back);  // its grown area, where nothing else is
    EXPECT_EQ(takerAt({1.5f, 1.6f}), b);                  // the neighbour, inside the grown area

    // Placed under the panel, a part's grown area reaches over the skip button, which keeps its presses.
    ASSERT_TRUE(place(*b, {2.8f, 3.0f}));
    vel::GameObject* skip = panel->find("CPanel Skip");
    vel::HitArea* grown = nullptr;
    for (vel::HitArea* h : input->hitAreas())
        if (&h->gameObject() == b->find("Back2shelfX")) grown = h;
    ASSERT_TRUE(grown);
    const Vec2 s = skip->transform().position().xy();
    ASSERT_TRUE(grown->contains({s.x, s.y + 0.2f}));
    EXPECT_EQ(takerAt({s.x, s.y + 0.2f}), skip);
    // So does the part's own grab area (its touch box, 1.92 high), which reaches over the button's rim.
    vel::Collider2D* touch = b->find("TouchBox")->getComponent<vel::Collider2D>();
    ASSERT_TRUE(touch->overlapPoint({s.x - 0.25f, s.y - 0.45f}));
    EXPECT_EQ(takerAt({s.x - 0.25f, s.y - 0.45f}), skip);
    close();
}

}  // namespace
}  // namespace test
