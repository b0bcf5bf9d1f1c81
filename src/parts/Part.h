#pragma once
// Every piece of a level's machine that can be placed, flipped, launched and put back: a shelf part
// (made by level set-up from a part template, named "...(Clone)") or a fixed part of the scene.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace vel {
class BoxCollider2D;
class Collider2D;
class GameObject;
class CircleCollider2D;
class PolygonCollider2D;
class Rigidbody2D;
class SpriteRenderer;
class AreaEffector2D;
}  // namespace vel

namespace parts {

class Part final : public vel::Behaviour {
public:
    // Fields in their declared order. Public ones without a code default come from the template.
private:
    bool controlled = false;  // a shelf part
public:
    bool shelved = false;  // stands on the shelf, not placed in the level
    bool interactive = false;
    bool disableColAtLaunch = false;
private:
    float initialEffectorForce = 0;
public:
    vel::SpriteRef defaultSprite;
    vel::SpriteRef enabledSprite;
    vel::ClipRef sound;
    bool anyCollision = false;
    bool targetPart = false;
    bool targetReached = false;
    float scaleActive = 1;
    float scalePassive = 1;
    float shelfPadding = 0;
private:
    float framePaddingX = 0, framePaddingY = 0;
public:
    float framePadding = 1;
private:
    float alertFramePadding = 0.1f;
    bool alertFrameEnabled = false;
public:
    bool gravity = false;
    float gravityScale = 1;
    float mass = 0;
    bool rotation = false;
    int rotationDirection = 1;
    float rotationSpeed = 0;
    bool rotationLimit = false;
    float rotationMin = 0, rotationMax = 0;
    bool frozenPosition = false;
    bool frozenRotation = false;
    bool hFlipOption = false;
    bool vFlipOption = false;
private:
    float initPosX = 0, initPosY = 0;
    float initAngle = 0;
    float posX = 0, posY = 0;
    float boundX = 0, boundY = 0;
public:
    float boxShift = 0;
    float frameShift = 0;
private:
    int hFlipped = 1, vFlipped = 1;
public:
    bool flipped = false;
private:
    bool hidden = false;
    vel::ObjectRef collidedWith;
    float collidedAtTime = 0;
    bool soundEnabled = false;
public:
    float soundDelayTime = 0.75f;
private:
    float partShelfEdgeY = kShelfEdgeY;
    vel::Vec3 offset;
    bool partUsed = false;
public:
    bool partRestarted = false;
private:
    bool partLaunched = false;
public:
    bool objectTouched = false;
private:
    bool doubleClickEnabled = false;
public:
    int collisionCount = 0;

    static void describe(vel::Describe<Part>& d);

    /// Set-up, once before the part's first frame or physics step.
    void start() override;
    /// The launch, the put-back, the hide, self-turning, the flip back, the alert frame, the sound timer.
    void fixedUpdate() override;

    bool handlesPointer() const override { return true; }
    bool dragsWithPointer() const override { return true; }
    void onPointerDown() override;
    void onPointerDrag() override;
    void onPointerUp() override;

    void onTriggerEnter(vel::Collider2D& other) override;
    void onTriggerExit(vel::Collider2D& other) override;
    void onCollisionEnter(const vel::Collision2D& collision) override;

    /// Back to the shelf spot at shelf size, flips undone, frames hidden.
    void BackToShelf();
    void enablePartsFrame();
    void disablePartsFrame();
    void EnableAlertFrame();
    void DisableAlertFrame();
    /// Lays out the back-to-shelf and flip buttons beside the selection frame.
    void PartsControlSetup();
    /// The flip; `flipback` true undoes a flip that made the part overlap something.
    void OnDoubleClick(bool flipback);
    /// Closes the flip window (a delayed call 0.15 s after a flip).
    void DoubleClickDisabled();

    // Read by tests, the runner's checks and the level checker.
    bool isControlled() const { return controlled; }
    bool isUsed() const { return partUsed; }
    bool isLaunched() const { return partLaunched; }
    bool isHidden() const { return hidden; }
    bool alertShown() const { return alertFrameEnabled; }
    bool dropPending() const { return releasePending; }
    bool flipWindowOpen() const { return doubleClickEnabled; }
    int hFlip() const { return hFlipped; }
    int vFlip() const { return vFlipped; }
    vel::Vec2 measuredSize() const { return {boundX, boundY}; }
    vel::Vec2 framePaddings() const { return {framePaddingX, framePaddingY}; }
    vel::Vec2 shelfSpot() const { return {initPosX, initPosY}; }
    vel::Vec2 restingPlace() const { return {posX, posY}; }
    float shelfAngle() const { return initAngle; }
    float effectorStartAngle() const { return initialEffectorForce; }

    static constexpr float kShelfBaseY = -4.278f;     // shelf height = shelfPadding + this
    static constexpr float kShelfEdgeY = -3.5f;       // a drop at or below this y goes back to the shelf
    static constexpr float kLift = 2.1f;              // toward the viewer while held
    static constexpr float kHideLift = 100.0f;        // an unused shelf part is this far up during a run
    static constexpr float kTouchBoxWidth = 1.14f;    // world width of the grab area on the shelf
    static constexpr float kTouchBoxHeight = 1.92f;
    static constexpr float kCornerWorldScale = 0.9f;  // frame corners and buttons at the active scale
    static constexpr float kFlipWindow = 0.15f;
    static constexpr float kPointerDepth = 10.0f;     // pointer points are taken this far in front of the camera

private:
    void PartLaunch();
    void PartRestart();
    void drop();  // the release's judgement: placed, refused or back to the shelf
    void layOutFrames();
    void resetTouchBox();
    void alertFrameStep();
    void showSprite(const vel::SpriteRef& sprite);
    void retraceOutline();
    void countOverlapBegin(vel::Collider2D& other);
    void countOverlapEnd(vel::Collider2D& other);
    void countSceneryAtPress();
    void collectReportingColliders(vel::GameObject& o, std::vector<vel::Collider2D*>& out) const;
    bool awayFromShelfSpot() const;
    bool ownsObject(const vel::GameObject& obj) const;
    vel::Vec3 pointerWorld() const;

    vel::GameObject* child(const char* name) const;
    vel::SpriteRenderer* renderer() const;
    vel::PolygonCollider2D* polygon() const;
    vel::BoxCollider2D* box() const;
    vel::CircleCollider2D* circle() const;
    vel::Rigidbody2D* body() const;
    vel::BoxCollider2D* touchBoxCollider() const;
    vel::AreaEffector2D* effector() const;

    float restZ = 0;              // world z before the press lifted it: dropping by -2.1 again would drift
    uint64_t movedAtStep = 0;     // physics steps done when the held part last moved or grew
    bool releasePending = false;  // released before a physics step had seen the last move
};

}  // namespace parts
