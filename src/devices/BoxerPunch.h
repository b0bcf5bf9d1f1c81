#pragma once
// The punch shared by the boxer glove and its mirror twin. Both classes keep the same fields in
// the same order; this table is all they differ in, and these steps are what both do with it.
#include <algorithm>
#include <cmath>

#include "core/LevelManager.h"
#include "core/OneShot.h"
#include "devices/RootPart.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace devices {

struct BoxerTwin {
    vel::Vec2 punchOffset;  // where the fist's capsule slides to
    vel::Vec2 restOffset;   // where the put-back sets it
    bool armsBySolid;       // arms by making the capsule solid (disarms to a trigger), not by enabling it
    bool logsLaunchAndRestart;
};

template <class Glove>
struct BoxerPunch {
    static constexpr float kFrameStep = 0.02f;    // between the punch's first three pictures
    static constexpr float kHoldLast = 0.2f;      // the last picture, before the outline follows it
    static constexpr float kSlideFactor = 20.0f;  // times the physics step: the capsule's easing
    static constexpr float kPunchSpeed = 7.0f;    // world units a second given to what the fist strikes

    static vel::CapsuleCollider2D* capsule(Glove& g) {
        return g.gameObject().template getComponent<vel::CapsuleCollider2D>();
    }
    static vel::GameObject& root(Glove& g) { return *g.gameObject().root(); }
    static void show(Glove& g, const vel::SpriteRef& sprite) {
        if (auto* r = root(g).template getComponent<vel::SpriteRenderer>()) r->setSprite(sprite);
    }
    // The part's outline follows the picture it shows; the part keeps deciding whether it senses or blocks.
    static void retrace(Glove& g, const vel::SpriteRef& sprite) {
        if (sprite.empty()) return;
        if (auto* poly = root(g).template getComponent<vel::PolygonCollider2D>())
            poly->rebuildFromSprite(sprite.name);
    }

    static void contact(Glove& g, const BoxerTwin& twin) {
        if (!core::LevelManager::levelStarted) return;
        g.partLaunched = true;
        g.partRetstarted = false;
        if (twin.logsLaunchAndRestart) vel::Log::debug("GLOVE LAUNCHED");
        core::playOneShot(g.sound, core::kClickVolume);
        g.invoke("Frame02", 0.0f);
    }

    static void frame02(Glove& g, const BoxerTwin& twin) {
        if (auto* c = capsule(g)) {
            if (twin.armsBySolid)
                c->setTrigger(false);
            else
                c->setEnabled(true);
        }
        show(g, g.frame02);
        g.invoke("Frame04", kFrameStep);
    }
    static void frame04(Glove& g) {
        show(g, g.frame04);
        g.invoke("Frame06", kFrameStep);
    }
    static void frame06(Glove& g) {
        show(g, g.frame06);
        g.invoke("ActionCompletion", kHoldLast);
    }
    static void actionCompletion(Glove& g) {
        if (auto* r = root(g).template getComponent<vel::SpriteRenderer>()) retrace(g, r->sprite);
        g.actionCompleted = true;
    }

    // Sliding a shape does not move its body, so the physics alone would only ease what the fist
    // meets out of its way. A punch gives what it strikes the fist's speed along the punch.
    static void strike(Glove& g, const BoxerTwin& twin, vel::CapsuleCollider2D& c) {
        if (!c.enabled() || c.isTrigger()) return;
        auto* world = g.engine().template findSystem<vel::PhysicsWorld>();
        if (!world) return;
        const vel::Transform& t = g.transform();
        auto at = [&t](vel::Vec2 local) {
            vel::Vec3 w = t.transformPoint({local.x, local.y, 0});
            return vel::Vec2{w.x, w.y};
        };
        vel::Vec2 way = at(twin.punchOffset) - at(twin.restOffset);  // a flipped part punches the other way
        float length = way.length();
        if (length <= 0) return;
        vel::Vec2 dir = way * (1 / length);
        vel::Vec3 scale = t.lossyScale();
        float reach = 0.5f * std::max(c.size().x * std::abs(scale.x), c.size().y * std::abs(scale.y)) + 0.05f;
        vel::GameObject& self = root(g);
        for (vel::Collider2D* other : world->overlapCircle(at(c.offset()), reach)) {
            if (other->isTrigger() || !other->enabled()) continue;
            vel::Rigidbody2D* body = other->attachedRigidbody();
            if (!body || body->bodyType() != vel::BodyType::Dynamic || other->gameObject().root() == &self) continue;
            vel::Vec2 v = body->velocity();
            float along = v.x * dir.x + v.y * dir.y;
            if (along < kPunchSpeed) body->setVelocity(v + dir * (kPunchSpeed - along));
        }
    }

    static void physicsStep(Glove& g, const BoxerTwin& twin) {
        vel::CapsuleCollider2D* c = capsule(g);
        if (g.partLaunched && !g.actionCompleted && c) {
            float k = kSlideFactor * g.engine().time().deltaTime;
            vel::Vec2 o = c->offset();
            c->setOffset(o + (twin.punchOffset - o) * k);
            vel::Log::debug("MOVING CIRCLE");
            strike(g, twin, *c);
        }
        parts::Part* part = rootPart(g.gameObject());
        if (part && part->partRestarted && !g.partRetstarted) {
            if (c) {
                c->setOffset(twin.restOffset);
                if (twin.armsBySolid)
                    c->setTrigger(true);
                else
                    c->setEnabled(false);
            }
            show(g, g.frame00);
            g.actionCompleted = false;
            g.partLaunched = false;
            g.partRetstarted = true;
            retrace(g, g.frame00);
            if (twin.logsLaunchAndRestart) vel::Log::debug("RESTART GLOVE");
        }
    }
};

}  // namespace devices
