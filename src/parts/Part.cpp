#include "parts/Part.h"

#include <algorithm>
#include <string>

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "guidance/RobotLevelIntro.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/AreaEffector2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace parts {

using core::LevelManager;
using vel::Vec2;
using vel::Vec3;

namespace {
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The part on an object, when there is an object.
Part* partOn(const vel::GameObject* o) { return o ? o->getComponent<Part>() : nullptr; }

constexpr int kCountedLayerA = 13;  // counted while held and in the flip window; its end subtracts
constexpr int kCountedLayerB = 17;  // counted while held; its end subtracts nothing

// The robot host is optional in a level; it leaves once a part is pressed.
void sendIntroRobotAway(vel::Engine& engine) {
    if (vel::GameObject* robot = engine.find("Robot Level Intro"))
        if (auto* intro = robot->getComponent<guidance::RobotLevelIntro>()) intro->hideRobot = true;
}
}  // namespace

void Part::describe(vel::Describe<Part>& d) {
    d.field("interactive", &Part::interactive)
        .field("disableColAtLaunch", &Part::disableColAtLaunch)
        .field("defaultSprite", &Part::defaultSprite)
        .field("enabledSprite", &Part::enabledSprite)
        .field("sound", &Part::sound)
        .field("anyCollision", &Part::anyCollision)
        .field("targetPart", &Part::targetPart)
        .field("scaleActive", &Part::scaleActive)
        .field("scalePassive", &Part::scalePassive)
        .field("shelfPadding", &Part::shelfPadding)
        .field("framePadding", &Part::framePadding)
        .field("gravity", &Part::gravity)
        .field("gravityScale", &Part::gravityScale)
        .field("mass", &Part::mass)
        .field("rotation", &Part::rotation)
        .field("rotationDirection", &Part::rotationDirection)
        .field("rotationSpeed", &Part::rotationSpeed)
        .field("rotationLimit", &Part::rotationLimit)
        .field("rotationMin", &Part::rotationMin)
        .field("rotationMax", &Part::rotationMax)
        .field("frozenPosition", &Part::frozenPosition)
        .field("frozenRotation", &Part::frozenRotation)
        .field("hFlipOption", &Part::hFlipOption)
        .field("vFlipOption", &Part::vFlipOption)
        .field("boxShift", &Part::boxShift)
        .field("frameShift", &Part::frameShift)
        .field("soundDelayTime", &Part::soundDelayTime);
    d.operation("BackToShelf", &Part::BackToShelf)
        .operation("enablePartsFrame", &Part::enablePartsFrame)
        .operation("disablePartsFrame", &Part::disablePartsFrame)
        .operation("EnableAlertFrame", &Part::EnableAlertFrame)
        .operation("DisableAlertFrame", &Part::DisableAlertFrame)
        .operation("PartsControlSetup", &Part::PartsControlSetup)
        .operation("DoubleClickDisabled", &Part::DoubleClickDisabled);
}

// ---------- what the part is made of ----------

vel::GameObject* Part::child(const char* name) const { return gameObject().find(name); }
vel::SpriteRenderer* Part::renderer() const { return gameObject().getComponent<vel::SpriteRenderer>(); }
vel::PolygonCollider2D* Part::polygon() const { return gameObject().getComponent<vel::PolygonCollider2D>(); }
vel::BoxCollider2D* Part::box() const { return gameObject().getComponent<vel::BoxCollider2D>(); }
vel::CircleCollider2D* Part::circle() const { return gameObject().getComponent<vel::CircleCollider2D>(); }
vel::Rigidbody2D* Part::body() const { return gameObject().getComponent<vel::Rigidbody2D>(); }

vel::BoxCollider2D* Part::touchBoxCollider() const {
    vel::GameObject* t = child("TouchBox");
    return t ? t->getComponent<vel::BoxCollider2D>() : nullptr;
}

vel::AreaEffector2D* Part::effector() const {
    vel::GameObject* e = child("Effector");
    return e ? e->getComponent<vel::AreaEffector2D>() : nullptr;
}

bool Part::awayFromShelfSpot() const {
    Vec3 p = transform().position();
    return p.x != initPosX || p.y != initPosY;
}

bool Part::ownsObject(const vel::GameObject& obj) const {
    for (const vel::GameObject* o = &obj; o; o = o->parent())
        if (o == &gameObject()) return true;
    return false;
}

Vec3 Part::pointerWorld() const {
    vel::Camera* cam = vel::Camera::main();
    Vec2 p = vel::Input::pointerPosition();
    return cam ? cam->screenToWorld({p.x, p.y, kPointerDepth}) : Vec3{p.x, p.y, 0};
}

// ---------- set-up ----------

void Part::start() {
    vel::Transform& t = transform();

    // 1. A shelf part is an instance that level set-up made; a fixed part's box collider is not for play.
    if (contains(gameObject().name, "Clone")) {
        controlled = true;
        shelved = true;
    } else if (vel::BoxCollider2D* b = box()) {
        b->setEnabled(false);
    }

    // 2. Scale.
    if (shelved)
        t.setLocalScale({scaleActive * hFlipped, scaleActive * vFlipped, scaleActive});
    else
        scaleActive = t.localScale().x;

    // 3. Size, from the touch box or else from the picture at the active scale.
    if (controlled) {
        if (vel::BoxCollider2D* tb = touchBoxCollider()) {
            boundX = tb->size().x;
            boundY = tb->size().y;
        } else {
            vel::SpriteRenderer* r = renderer();
            Vec3 size = r ? r->bounds().size() : Vec3{};
            boundX = size.x;
            boundY = size.y;
            vel::Log::debug(gameObject().name + "Object Size Taken");
        }
    }

    // 4. A fixed part is never grabbed.
    if (!controlled)
        if (vel::GameObject* tb = child("TouchBox")) tb->setActive(false);

    // 5. On the shelf: its own height, sensing colliders, shelf size, the grab area.
    if (controlled) {
        Vec3 p = t.position();
        t.setPosition({p.x + boxShift, shelfPadding + kShelfBaseY, p.z});
        if (vel::PolygonCollider2D* poly = polygon())
            poly->setTrigger(true);
        else if (vel::BoxCollider2D* b = box())
            b->setTrigger(true);
        if (vel::CircleCollider2D* c = circle()) c->setTrigger(true);
        t.setLocalScale({scalePassive, scalePassive, scalePassive});
        resetTouchBox();
    }

    // 6. Frames and buttons.
    if (child("Frame")) {
        layOutFrames();
        PartsControlSetup();
    }

    // 7. The shelf spot, which is also the first resting place.
    Vec3 p = t.position();
    initPosX = posX = p.x;
    initPosY = posY = p.y;
    initAngle = t.localEulerAngles().z;

    // 8–9. The body.
    if (vel::Rigidbody2D* rb = body()) {
        using C = vel::RigidbodyConstraints2D;
        if (frozenPosition && frozenRotation)
            rb->setConstraints(C::FreezeAll);
        else if (frozenPosition)
            rb->setConstraints(C::FreezePosition);
        else if (frozenRotation)
            rb->setConstraints(C::FreezeRotation);
        if (mass > 0) rb->setMass(mass);
    }

    // 10. A freshly loaded level starts at rest, whatever the last one was doing.
    LevelManager::levelStarted = false;
    LevelManager::levelRestarted = false;
    LevelManager::targetsCompleted = 0;

    // 11–12.
    soundEnabled = true;
    if (vel::AreaEffector2D* e = effector()) initialEffectorForce = e->forceAngle;
}

void Part::resetTouchBox() {
    if (vel::BoxCollider2D* tb = touchBoxCollider()) {
        tb->setEnabled(true);
        tb->setSize({kTouchBoxWidth / scalePassive, kTouchBoxHeight});
    }
}

void Part::layOutFrames() {
    framePaddingX = framePadding * (-0.5f * boundX * scaleActive * 0.98f);
    framePaddingY = framePadding * (-0.5f * boundY * scaleActive * 0.98f);
    for (const char* name : {"Frame", "Frame Alert"})
        if (vel::GameObject* f = child(name)) {
            Vec3 lp = f->transform().localPosition();
            f->transform().setLocalPosition({lp.x + frameShift, lp.y, lp.z});
        }

    const float X = boundX + framePaddingX, Y = boundY + framePaddingY, a = alertFramePadding;
    const float k = kCornerWorldScale / scaleActive;
    const float sideX = 1.39f * boundX - 0.4f, sideY = 1.39f * boundY - 0.4f;
    struct Place {
        const char* path;
        Vec3 position;
        Vec3 scale;
    };
    // Selection corners named R stand at negative x, alert corners named R at positive x.
    const Place places[] = {
        {"Frame/RB", {-X, -Y, 0}, {-k, k, 1}},
        {"Frame/RT", {-X, Y, 0}, {-k, -k, 1}},
        {"Frame/LB", {X, -Y, 0}, {k, k, 1}},
        {"Frame/LT", {X, Y, 0}, {k, -k, 1}},
        {"Frame Alert/LB", {-X - a, -Y - a, 0}, {-k, k, 1}},
        {"Frame Alert/LT", {-X - a, Y + a, 0}, {-k, -k, 1}},
        {"Frame Alert/RB", {X + a, -Y - a, 0}, {k, k, 1}},
        {"Frame Alert/RT", {X + a, Y + a, 0}, {k, -k, 1}},
        {"Frame Alert/Side Bottom", {0, -Y - a, 0}, {sideX, k, 1}},
        {"Frame Alert/Side Top", {0, Y + a, 0}, {sideX, k, 1}},
        {"Frame Alert/Side Left", {-X - a, 0, 0}, {sideY, k, 1}},
        {"Frame Alert/Side Right", {X + a, 0, 0}, {sideY, k, 1}},
    };
    for (const Place& pl : places)
        if (vel::GameObject* o = child(pl.path)) {
            o->transform().setLocalPosition(pl.position);
            o->transform().setLocalScale(pl.scale);
        }
}

void Part::PartsControlSetup() {
    const float X = boundX + framePaddingX, Y = boundY + framePaddingY;
    const float k = kCornerWorldScale / scaleActive;
    // A button's size in the part's own units at the scale k it is given here: the size it shows
    // beside the placed part, hidden or not, flipped or not. (Measured in the world at the shelf
    // scale, where this runs, it came out half as big and the buttons sat on the frame's corners.)
    auto measured = [k](vel::GameObject& b) {
        auto* r = b.getComponent<vel::SpriteRenderer>();
        Vec2 s = r ? r->spriteSize() : Vec2{};
        return Vec2{s.x * k, s.y * k};
    };
    if (vel::GameObject* b = child("Back2shelfX")) {
        Vec2 wh = measured(*b);
        float z = b->transform().localPosition().z;
        b->transform().setLocalPosition({X + wh.x / 2 + frameShift, Y + wh.y / 2, z});
        b->transform().setLocalScale({k, k, 1});
    }
    if (vel::GameObject* b = child("FlipButton")) {
        Vec2 wh = measured(*b);
        float z = b->transform().localPosition().z;
        b->transform().setLocalPosition({X + wh.x / 2 + frameShift, -Y + wh.y / 2 - 0.072f, z});
        b->transform().setLocalScale({k, k, 1});
    }
}

// ---------- pointer ----------

void Part::onPointerDown() {
    // The first press on any part sends the intro robot away, even during a pause.
    if (LevelManager::introRobot) {
        LevelManager::introRobot = false;
        sendIntroRobotAway(engine());
    }
    if (releasePending) drop();  // the last hold ends before a new one begins
    flipped = false;
    LevelManager::lastTouched = &gameObject();
    if (LevelManager::levelPaused || !controlled || LevelManager::levelCompleted || LevelManager::levelStarted)
        return;

    objectTouched = true;
    countSceneryAtPress();
    vel::Transform& t = transform();
    Vec3 p = t.position();
    restZ = p.z;
    t.setPosition({p.x, p.y, p.z - kLift});
    offset = t.position() - pointerWorld();
    t.setLocalScale({scaleActive * hFlipped, scaleActive * vFlipped, scaleActive});
    movedAtStep = engine().time().fixedStepCount;
}

void Part::onPointerDrag() {
    if (LevelManager::levelPaused) return;
    if (LevelManager::levelStarted || !controlled) return;
    // A press the part refused is no hold: moving it would use a stale offset and lose its depth.
    if (!objectTouched) return;
    enablePartsFrame();
    // A second finger on the screen holds the part where it is.
    if (vel::Input::touchCount() > 1) return;
    transform().setPosition(pointerWorld() + offset);
    movedAtStep = engine().time().fixedStepCount;
}

void Part::onPointerUp() {
    if (LevelManager::levelPaused) return;  // the hold stays until a release outside the pause
    if (!objectTouched) return;             // nothing was lifted, so there is nothing to drop
    // The overlap count comes from the physics step's contact reports. When the part moved after the
    // last step, a quick release would be judged on where it was before: wait for the next step.
    const vel::TimeState& time = engine().time();
    if (time.timeScale > 0 && time.fixedStepCount <= movedAtStep) {
        releasePending = true;
        return;
    }
    drop();
}

void Part::drop() {
    releasePending = false;
    vel::Transform& t = transform();
    if (!LevelManager::levelStarted) {
        if (!controlled) {
            objectTouched = false;
            return;
        }
        Vec3 p = t.position();
        // A count below 0 means nothing overlaps (the physics step floors it): only a real overlap refuses.
        if (collisionCount > 0) {
            t.setPosition({posX, posY, p.z});
            if (vel::GameObject* alert = child("Frame Alert")) alert->setActive(false);
            collisionCount = 0;
            if (!partUsed) {
                t.setLocalScale({scalePassive, scalePassive, scalePassive});
                resetTouchBox();
                disablePartsFrame();
            }
        } else if (p.y > partShelfEdgeY) {
            posX = p.x;
            posY = p.y;
            if (posX != initPosX || posY != initPosY) {
                shelved = false;
                partUsed = true;
            }
        } else {
            BackToShelf();
        }
    }
    objectTouched = false;
    if (controlled && !LevelManager::levelStarted) {
        Vec3 p = t.position();
        t.setPosition({p.x, p.y, restZ});  // 2.1 back toward the shelf depth, exactly
        if (!partUsed)
            if (vel::BoxCollider2D* tb = touchBoxCollider()) tb->setEnabled(true);
    }
}

// ---------- back to the shelf, frames ----------

void Part::BackToShelf() {
    vel::Transform& t = transform();
    Vec3 p = t.position();
    t.setPosition({initPosX, initPosY, p.z});
    t.setLocalScale({scalePassive, scalePassive, scalePassive});
    Vec3 e = t.localEulerAngles();
    t.setLocalEulerAngles({e.x, e.y, initAngle});
    partUsed = false;
    shelved = true;
    hFlipped = vFlipped = 1;
    posX = initPosX;
    posY = initPosY;
    disablePartsFrame();
    resetTouchBox();
    if (vel::PolygonCollider2D* poly = polygon())
        poly->setTrigger(true);
    else if (vel::BoxCollider2D* b = box())
        b->setTrigger(true);
    else if (vel::CircleCollider2D* c = circle())
        c->setTrigger(true);
    PartsControlSetup();
    disablePartsFrame();
    if (vel::AreaEffector2D* eff = effector()) eff->forceAngle = initialEffectorForce;
}

void Part::enablePartsFrame() {
    if (vel::GameObject* f = child("Frame")) f->setActive(true);
    if (vel::GameObject* b = child("Back2shelfX")) b->setActive(true);
    if (hFlipOption || vFlipOption)
        if (vel::GameObject* b = child("FlipButton")) b->setActive(true);
}

void Part::disablePartsFrame() {
    for (const char* name : {"Frame", "Frame Alert", "Back2shelfX"})
        if (vel::GameObject* o = child(name)) o->setActive(false);
    if (hFlipOption || vFlipOption)
        if (vel::GameObject* b = child("FlipButton")) b->setActive(false);
}

void Part::EnableAlertFrame() {
    if (vel::GameObject* a = gameObject().root()->find("Frame Alert")) a->setActive(true);
    alertFrameEnabled = true;
}

void Part::DisableAlertFrame() {
    if (vel::GameObject* a = gameObject().root()->find("Frame Alert")) a->setActive(false);
    alertFrameEnabled = false;
}

// ---------- the flip ----------

void Part::OnDoubleClick(bool flipback) {
    doubleClickEnabled = true;
    vel::Transform& t = transform();
    vel::GameObject* buttons[] = {child("Back2shelfX"), child("FlipButton")};
    if (hFlipOption) {
        Vec3 e = t.localEulerAngles();
        t.setLocalEulerAngles({e.x, e.y, -e.z});
        Vec3 s = t.localScale();
        t.setLocalScale({-s.x, s.y, s.z});
        if (vel::AreaEffector2D* eff = effector()) eff->forceAngle = eff->forceAngle != 180 ? 180.0f : 0.0f;
        hFlipped = -hFlipped;
        if (flipback) {
            collisionCount = 0;
            flipped = false;
        } else {
            flipped = true;
        }
        for (vel::GameObject* b : buttons)
            if (b) {
                Vec3 lp = b->transform().localPosition();
                b->transform().setLocalPosition({frameShift - lp.x, lp.y, lp.z});
                // Counter-mirror the button so its picture reads the right way round on screen.
                Vec3 bs = b->transform().localScale();
                b->transform().setLocalScale({-bs.x, bs.y, bs.z});
            }
    }
    if (vFlipOption) {
        Vec3 s = t.localScale();
        t.setLocalScale({s.x, -s.y, s.z});
        vFlipped = -vFlipped;
        flipped = !flipback;
        for (vel::GameObject* b : buttons)
            if (b) {
                // Only y mirrors: shifting x here as well would walk the buttons away flip by flip.
                Vec3 lp = b->transform().localPosition();
                b->transform().setLocalPosition({lp.x, -lp.y, lp.z});
                Vec3 bs = b->transform().localScale();
                b->transform().setLocalScale({bs.x, -bs.y, bs.z});
            }
    }
    invoke(&Part::DoubleClickDisabled, kFlipWindow);
}

void Part::DoubleClickDisabled() { doubleClickEnabled = false; }

// ---------- contacts ----------

void Part::countOverlapBegin(vel::Collider2D& other) {
    vel::GameObject& c = other.gameObject();
    const bool panel = c.name == "Control Panel(Clone)";
    const bool coin = contains(c.name, "Coin");
    Part* onC = partOn(&c);

    if (objectTouched && !ownsObject(c) && c.tag != "PartControls") {
        if (!partLaunched && (c.tag == "Part" || c.tag == "Goal")) {
            Part* onRoot = partOn(c.root());
            if (onRoot && !onRoot->shelved && onC && !onC->shelved && awayFromShelfSpot()) {
                if (c.name == "Button") {
                    Part* onParent = partOn(c.parent());
                    if (onParent && !onParent->shelved) collisionCount += 1;
                } else {
                    collisionCount += 1;
                }
            }
        }
        if (c.layer == kCountedLayerA) collisionCount += 1;
        if (c.layer == kCountedLayerB) collisionCount += 1;
        if (panel && !partLaunched) collisionCount += 1;
        if (coin && !partLaunched) collisionCount += 1;
    }
    if (doubleClickEnabled) {
        if (!partLaunched && c.tag == "Part" && onC && !onC->shelved) collisionCount += 1;
        if (panel && !partLaunched) collisionCount += 1;
        if (coin && !partLaunched) collisionCount += 1;
        if (c.layer == kCountedLayerA) collisionCount += 1;
    }
}

// Layer-13 touches begun before the hold were never counted, yet their ends subtract: a part that
// started its hold in the ground or on a block could be dropped there. Counting them at the press,
// as a touch begun during the hold would have been, keeps every end matched by its begin.
void Part::countSceneryAtPress() {
    if (collisionCount < 0) collisionCount = 0;  // what the next physics step would do anyway
    vel::PhysicsWorld* world = engine().findSystem<vel::PhysicsWorld>();
    if (!world) return;
    std::vector<vel::Collider2D*> mine;
    collectReportingColliders(gameObject(), mine);
    for (vel::Collider2D* own : mine)
        for (vel::Collider2D* other : world->triggerContacts(*own)) {
            const vel::GameObject& c = other->gameObject();
            if (c.layer == kCountedLayerA && !ownsObject(c) && c.tag != "PartControls") collisionCount += 1;
        }
}

// The colliders whose contacts this part hears: its own, and its children's that ride on its body.
void Part::collectReportingColliders(vel::GameObject& o, std::vector<vel::Collider2D*>& out) const {
    for (vel::Collider2D* c : o.getComponents<vel::Collider2D>()) {
        vel::Rigidbody2D* rb = c->attachedRigidbody();
        if (&o == &gameObject() || (rb && &rb->gameObject() == &gameObject())) out.push_back(c);
    }
    for (auto& child : o.children()) collectReportingColliders(*child, out);
}

void Part::countOverlapEnd(vel::Collider2D& other) {
    vel::GameObject& c = other.gameObject();
    auto down = [this] { collisionCount = std::max(0, collisionCount - 1); };
    Part* onC = partOn(&c);
    if (c.getComponent<vel::SpriteRenderer>() && onC && c.tag != "PartControls" && !partLaunched && !onC->shelved &&
        awayFromShelfSpot())
        down();
    if (c.layer == kCountedLayerA) collisionCount -= 1;  // may go below 0; the physics step floors it
    if (c.name == "Control Panel(Clone)" && !partLaunched) down();
    if (contains(c.name, "Coin") && !partLaunched) down();
    if (contains(c.name, "Button") && !contains(c.name, "Flip") && !partLaunched) down();
}

void Part::onTriggerEnter(vel::Collider2D& other) {
    countOverlapBegin(other);

    const std::string& tag = other.gameObject().tag;
    if (interactive && partLaunched && tag != "Effector") {
        showSprite(enabledSprite);
        retraceOutline();
    }
    if (LevelManager::levelStarted && targetPart && !targetReached &&
        (tag == "Goal" || (gameObject().tag == "Goal" && tag != "Effector") || anyCollision)) {
        targetReached = true;
        LevelManager::targetsCompleted += 1;
    }
}

void Part::onTriggerExit(vel::Collider2D& other) { countOverlapEnd(other); }

void Part::onCollisionEnter(const vel::Collision2D& collision) {
    vel::GameObject* o = collision.gameObject;
    if (LevelManager::levelStarted && !sound.empty() && !LevelManager::canvasDisplayed && !(collidedWith == o) &&
        soundEnabled) {
        collidedWith = o;
        soundEnabled = false;
        collidedAtTime = static_cast<float>(engine().time().time) + soundDelayTime;
        core::playOneShot(sound, core::kClickVolume);
    }
    vel::SpriteRenderer* r = renderer();
    if (interactive && partLaunched && r && !(r->sprite == enabledSprite)) {
        showSprite(enabledSprite);
        retraceOutline();
    }
}

void Part::showSprite(const vel::SpriteRef& sprite) {
    if (vel::SpriteRenderer* r = renderer()) r->setSprite(sprite);
}

// The new outline keeps the collider's trigger setting: solid while a launched shelf part runs,
// sensing once it is put back, and whatever its scene gave a fixed part, so every run plays alike.
void Part::retraceOutline() {
    vel::PolygonCollider2D* poly = polygon();
    vel::SpriteRenderer* r = renderer();
    if (!poly || !r || r->sprite.empty()) return;
    poly->rebuildFromSprite(r->sprite.name);
    poly->setEnabled(true);
}

// ---------- the physics step ----------

void Part::fixedUpdate() {
    vel::Transform& t = transform();
    // A release that waited for the contacts of the part's last move.
    if (releasePending && engine().time().fixedStepCount > movedAtStep) drop();

    // 1–3. Launch, put-back, and the unused shelf part out of view.
    if (LevelManager::levelStarted && !partLaunched && (!controlled || partUsed)) PartLaunch();
    if (LevelManager::levelRestarted && !partRestarted) PartRestart();
    if (shelved && !partUsed && !hidden && LevelManager::levelStarted) {
        Vec3 p = t.position();
        t.setPosition({p.x, p.y + kHideLift, p.z});
        hidden = true;
        partRestarted = false;
    }

    // 4–5. Turning by itself, and swinging between limits.
    if (rotation) t.rotateZ(-(rotationSpeed * static_cast<float>(rotationDirection)));
    if (rotationLimit) {
        if (t.eulerZ() < rotationMin) rotationDirection = -rotationDirection;
        if (t.eulerZ() > rotationMax) rotationDirection = -rotationDirection;
    }

    // 6. A flip that made the part overlap something is undone.
    if (flipped && collisionCount > 0 && LevelManager::lastTouched == &gameObject()) {
        vel::Log::debug("FLIPPED " + std::to_string(collisionCount));
        OnDoubleClick(true);
    }

    // 7–9.
    if (controlled) alertFrameStep();
    // Re-enabled by time alone: the object last hit may have been destroyed since.
    if (!soundEnabled && engine().time().time > collidedAtTime) {
        collidedWith = vel::ObjectRef();
        soundEnabled = true;
    }
    if (collisionCount < 0) collisionCount = 0;
}

void Part::alertFrameStep() {
    Part* r = partOn(gameObject().root());
    if (!r) r = this;
    if (!alertFrameEnabled && r->collisionCount > 0 && r->objectTouched)
        EnableAlertFrame();
    else if (alertFrameEnabled && r->collisionCount <= 0)
        DisableAlertFrame();
}

void Part::PartLaunch() {
    partRestarted = false;
    partLaunched = true;
    vel::PolygonCollider2D* poly = polygon();
    if (controlled) {
        disablePartsFrame();
        if (poly)
            poly->setTrigger(false);
        else if (vel::BoxCollider2D* b = box())
            b->setTrigger(false);
        if (vel::CircleCollider2D* c = circle()) c->setTrigger(false);
    }
    if (disableColAtLaunch && poly) poly->setEnabled(false);
    if (interactive) {
        if (poly)
            poly->setEnabled(true);
        else if (vel::CircleCollider2D* c = circle())
            c->setEnabled(true);
    }
    if (gravity)
        if (vel::Rigidbody2D* rb = body()) {
            rb->setKinematic(false);
            rb->setGravityScale(gravityScale);
        }
}

void Part::PartRestart() {
    vel::Transform& t = transform();
    targetReached = false;
    partLaunched = false;
    collisionCount = 0;
    vel::PolygonCollider2D* poly = polygon();
    if (disableColAtLaunch && poly) poly->setEnabled(true);

    if (controlled) {
        if (poly) poly->setTrigger(true);
        if (vel::BoxCollider2D* b = box()) b->setTrigger(true);
        if (vel::CircleCollider2D* c = circle()) c->setTrigger(true);
    }
    if (shelved && !partUsed && hidden) {
        Vec3 p = t.position();
        t.setPosition({p.x, p.y - kHideLift, p.z});
        hidden = false;
    }
    if (interactive) {
        showSprite(defaultSprite);
        retraceOutline();  // a trigger again on a shelf part (step 2); as its scene made it on a fixed one
    }
    vel::Rigidbody2D* rb = body();
    if (gravity && rb) {
        rb->setGravityScale(0);
        rb->setVelocity({0, 0});
        rb->setAngularVelocity(0);
        t.setPosition({posX, posY, t.position().z});
        rb->setKinematic(true);
    }
    if (rb && !(frozenRotation && frozenPosition)) {
        rb->setVelocity({0, 0});
        rb->setAngularVelocity(0);
        t.setPosition({posX, posY, t.position().z});
    }
    Vec3 e = t.localEulerAngles();
    t.setLocalEulerAngles({e.x, e.y, initAngle});
    LevelManager::levelStarted = false;
    partRestarted = true;
    if (partUsed) enablePartsFrame();
}

}  // namespace parts
