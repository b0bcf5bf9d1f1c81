#pragma once
// A level-sized physics scene as a recipe, built either through the engine's physics layer or
// straight in Box2D: 60 dynamic bodies of mixed shapes, 20 trigger colliders, 2 force areas, a
// turning paddle and static scenery. The determinism test and the physics benchmark share it.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/AreaEffector2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace test {

struct SceneItem {
    enum Shape { Box, Circle, Capsule, Polygon } shape = Box;
    enum Body { None, Static, Kinematic, Dynamic } body = None;
    vel::Vec2 pos;
    float angle = 0;                // degrees
    vel::Vec2 size{1, 1};           // box and capsule
    float radius = 0.5f;            // circle
    std::vector<vel::Vec2> points;  // polygon, counter-clockwise, convex
    bool trigger = false;
    vel::Vec2 velocity;
    float spin = 0;  // degrees per second
    float bounciness = 0;
    float effector = 0;  // force magnitude of an upward force area on this trigger
};

/// The same scene every time: positions come from a fixed formula, never from a clock. Variants
/// shift and turn the pile a little, for averaging over more than one history.
inline std::vector<SceneItem> levelRecipe(int variant = 0) {
    std::vector<SceneItem> items;
    auto item = [&items](SceneItem::Shape shape, SceneItem::Body body, vel::Vec2 pos,
                         float angle) -> SceneItem& {
        SceneItem it;
        it.shape = shape;
        it.body = body;
        it.pos = pos;
        it.angle = angle;
        items.push_back(it);
        return items.back();
    };
    // Scenery: floor, walls, two shelves.
    item(SceneItem::Box, SceneItem::None, {0, -6}, 0).size = {24, 1};
    item(SceneItem::Box, SceneItem::None, {-12, 0}, 0).size = {1, 13};
    item(SceneItem::Box, SceneItem::None, {12, 0}, 0).size = {1, 13};
    item(SceneItem::Box, SceneItem::None, {-6, -1}, -12).size = {6, 0.4f};
    item(SceneItem::Box, SceneItem::None, {6, -2}, 10).size = {6, 0.4f};
    // A turning paddle keeps the pile stirred.
    SceneItem& paddle = item(SceneItem::Box, SceneItem::Kinematic, {0, -3.5f}, 0);
    paddle.size = {5, 0.3f};
    paddle.spin = 60;
    // 60 dynamic bodies in a loose grid, shapes in turn.
    for (int i = 0; i < 60; ++i) {
        auto shape = static_cast<SceneItem::Shape>(i % 4);
        int col = i % 12, row = i / 12;
        SceneItem& it = item(shape, SceneItem::Dynamic,
                             {-9.5f + col * 1.7f + (row % 2) * 0.4f + 0.11f * variant, 1.0f + row * 1.4f},
                             static_cast<float>((i * 37 + variant * 13) % 90));
        it.size =
            shape == SceneItem::Capsule ? vel::Vec2{0.5f, 1.1f} : vel::Vec2{0.7f + 0.05f * (i % 5), 0.6f};
        it.radius = 0.3f + 0.04f * (i % 4);
        it.points = {{-0.4f, -0.3f}, {0.45f, -0.3f}, {0.3f, 0.25f}, {0.0f, 0.45f}, {-0.35f, 0.2f}};
        it.bounciness = (i % 7 == 0) ? 0.6f : 0.0f;
    }
    // 20 triggers: 12 coins, 4 kinematic sweepers, 2 checkpoints, 2 force areas.
    for (int i = 0; i < 12; ++i) {
        SceneItem& coin =
            item(SceneItem::Circle, SceneItem::None, {-9.0f + i * 1.6f, -4.6f + (i % 3) * 0.9f}, 0);
        coin.radius = 0.35f;
        coin.trigger = true;
    }
    for (int i = 0; i < 4; ++i) {
        SceneItem& sweeper = item(SceneItem::Box, SceneItem::Kinematic, {-8.0f + i * 5.0f, 3.0f}, 0);
        sweeper.size = {1.2f, 1.2f};
        sweeper.trigger = true;
        sweeper.velocity = {i % 2 ? -0.6f : 0.6f, 0};
        sweeper.spin = 20;
    }
    for (auto body : {SceneItem::None, SceneItem::Static}) {
        SceneItem& check = item(SceneItem::Box, body, {body == SceneItem::None ? -3.0f : 3.0f, -4.8f}, 0);
        check.size = {2, 1.5f};
        check.trigger = true;
    }
    for (float x : {-9.5f, 9.5f}) {
        SceneItem& fan = item(SceneItem::Box, SceneItem::None, {x, -4.0f}, 0);
        fan.size = {3, 3};
        fan.trigger = true;
        fan.effector = 25;
    }
    return items;
}

/// Builds the recipe through the physics layer; returns the objects in recipe order.
inline std::vector<vel::GameObject*> buildInEngine(vel::Engine& e, const std::vector<SceneItem>& items) {
    std::vector<vel::GameObject*> objs;
    int n = 0;
    for (const SceneItem& it : items) {
        vel::GameObject& o = e.createObject("Item " + std::to_string(n++));
        o.transform().setLocalPosition({it.pos.x, it.pos.y, 0});
        o.transform().setLocalEulerAngles({0, 0, it.angle});
        vel::Rigidbody2D* rb = nullptr;
        if (it.body != SceneItem::None) {
            rb = &o.addComponent<vel::Rigidbody2D>();
            rb->setBodyType(it.body == SceneItem::Dynamic     ? vel::BodyType::Dynamic
                            : it.body == SceneItem::Kinematic ? vel::BodyType::Kinematic
                                                              : vel::BodyType::Static);
        }
        vel::Collider2D* c = nullptr;
        switch (it.shape) {
            case SceneItem::Box: {
                auto& b = o.addComponent<vel::BoxCollider2D>();
                b.setSize(it.size);
                c = &b;
                break;
            }
            case SceneItem::Circle: {
                auto& b = o.addComponent<vel::CircleCollider2D>();
                b.setRadius(it.radius);
                c = &b;
                break;
            }
            case SceneItem::Capsule: {
                auto& b = o.addComponent<vel::CapsuleCollider2D>();
                b.setSize(it.size);
                c = &b;
                break;
            }
            case SceneItem::Polygon: {
                auto& b = o.addComponent<vel::PolygonCollider2D>();
                b.setPaths({it.points});
                c = &b;
                break;
            }
        }
        c->setTrigger(it.trigger);
        c->setBounciness(it.bounciness);
        if (rb) {
            rb->setVelocity(it.velocity);
            rb->setAngularVelocity(it.spin);
        }
        if (it.effector != 0) {
            auto& fx = o.addComponent<vel::AreaEffector2D>();
            fx.forceAngle = 90;
            fx.forceMagnitude = it.effector;
        }
        objs.push_back(&o);
    }
    return objs;
}

/// The scene straight in Box2D: sensors for triggers, and force areas done the plain-Box2D way,
/// from the sensor's touching contacts.
struct Box2DScene {
    std::unique_ptr<b2World> world;
    std::vector<std::pair<b2Body*, float>> fans;  // sensor body, upward force

    // Pushes what overlaps the fan now (as the layer does, from where the last step left things).
    void applyFans() {
        std::vector<b2Body*> pushed;
        for (auto [fan, force] : fans) {
            pushed.clear();
            for (b2ContactEdge* e = fan->GetContactList(); e; e = e->next) {
                b2Body* other = e->other;
                b2Fixture* fa = e->contact->GetFixtureA();
                b2Fixture* fb = e->contact->GetFixtureB();
                if (other->GetType() != b2_dynamicBody) continue;
                if (std::find(pushed.begin(), pushed.end(), other) != pushed.end()) continue;
                if (!b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, fa->GetBody()->GetTransform(),
                                   fb->GetBody()->GetTransform()))
                    continue;
                pushed.push_back(other);
                other->ApplyForceToCenter(b2Vec2(0, force), true);
            }
        }
    }
};

/// The same bodies straight in Box2D, with the layer's settings (mass 1 a body, friction 0.4).
inline Box2DScene buildInBox2D(const std::vector<SceneItem>& items) {
    Box2DScene scene;
    scene.world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    b2World* w = scene.world.get();
    b2BodyDef groundDef;  // the layer keeps one static body to hold frozen axes
    w->CreateBody(&groundDef);
    // Boxes go through Set, as the layer's do: Box2D orders the corners the same way then.
    auto setBox = [](b2PolygonShape& s, float hx, float hy, b2Vec2 c = b2Vec2(0, 0)) {
        b2Vec2 v[4] = {c + b2Vec2(-hx, -hy), c + b2Vec2(hx, -hy), c + b2Vec2(hx, hy), c + b2Vec2(-hx, hy)};
        s.Set(v, 4);
    };
    for (const SceneItem& it : items) {
        b2BodyDef bd;
        bd.type = it.body == SceneItem::Dynamic     ? b2_dynamicBody
                  : it.body == SceneItem::Kinematic ? b2_kinematicBody
                                                    : b2_staticBody;
        bd.position.Set(it.pos.x, it.pos.y);
        bd.angle = it.angle * vel::kDegToRad;
        bd.linearVelocity.Set(it.velocity.x, it.velocity.y);
        bd.angularVelocity = it.spin * vel::kDegToRad;
        bd.angularDamping = 0.05f;
        b2Body* b = w->CreateBody(&bd);
        b2FixtureDef fd;
        fd.friction = 0.4f;
        fd.restitution = it.bounciness;
        fd.isSensor = it.trigger;
        fd.density = 1;
        auto fixture = [&](const b2Shape& s) {
            fd.shape = &s;
            b->CreateFixture(&fd);
        };
        switch (it.shape) {
            case SceneItem::Box: {
                b2PolygonShape s;
                setBox(s, it.size.x / 2, it.size.y / 2);
                fixture(s);
                break;
            }
            case SceneItem::Circle: {
                b2CircleShape s;
                s.m_radius = it.radius;
                fixture(s);
                break;
            }
            case SceneItem::Capsule: {
                float r = it.size.x / 2, half = it.size.y / 2 - r;
                b2CircleShape top, bottom;
                top.m_radius = bottom.m_radius = r;
                top.m_p.Set(0, half);
                bottom.m_p.Set(0, -half);
                b2PolygonShape mid;
                setBox(mid, r, half);
                fixture(bottom);
                fixture(top);
                fixture(mid);
                break;
            }
            case SceneItem::Polygon: {
                std::vector<b2Vec2> v;
                for (auto p : it.points) v.push_back({p.x, p.y});
                b2PolygonShape s;
                s.Set(v.data(), static_cast<int>(v.size()));
                fixture(s);
                break;
            }
        }
        if (it.effector != 0) scene.fans.push_back({b, it.effector});
        if (bd.type == b2_dynamicBody) {
            b2MassData md;
            b->GetMassData(&md);
            float k = 1.0f / md.mass;
            md.I = (md.I - md.mass * b2Dot(md.center, md.center)) * k + b2Dot(md.center, md.center);
            md.mass = 1;
            b->SetMassData(&md);
        }
    }
    return scene;
}

}  // namespace test
