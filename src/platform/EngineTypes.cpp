/*
 * Fills the given registry with the engine's own component classes, one add call per class, each
 * under a text name. The function keeps no state and returns nothing, so all its effect is in the
 * registry passed in. A new engine component needs two edits here: its header among the includes
 * and a line in the list.
 */
#include "platform/Registry.h"
#include "platform/physics/AreaEffector2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/anim/Animator.h"
#include "platform/input/HitArea.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/UIButton.h"
#include "platform/render/UIElement.h"

namespace vel {

// Every engine component that a data file may name, in one list.
void registerEngineTypes(Registry& r) {
    // Bodies, colliders and force areas.
    r.add<Rigidbody2D>("Rigidbody2D");
    // The string is the name on the data side and the template argument the C++ class. They match
    // in each line, but a renamed class must keep its old string for existing files.
    r.add<BoxCollider2D>("BoxCollider2D");
    r.add<CircleCollider2D>("CircleCollider2D");
    r.add<PolygonCollider2D>("PolygonCollider2D");
    r.add<CapsuleCollider2D>("CapsuleCollider2D");
    r.add<AreaEffector2D>("AreaEffector2D");
    // Drawing and the on-screen interface.
    r.add<Camera>("Camera");
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<TextLabel>("TextLabel");
    r.add<Canvas>("Canvas");
    r.add<UIRect>("UIRect");
    r.add<UIImage>("UIImage");
    r.add<UIText>("UIText");
    r.add<UIButton>("UIButton");
    r.add<ParticleBurst>("ParticleBurst");
    // Pointer input.
    r.add<HitArea>("HitArea");
    r.add<Animator>("Animator");
    // Sound.
    r.add<AudioSource>("AudioSource");
}

}  // namespace vel
