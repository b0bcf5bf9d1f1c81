#include "parts/TouchBox.h"

#include "core/LevelManager.h"
#include "parts/Part.h"
#include "platform/GameObject.h"
#include "platform/physics/BoxCollider2D.h"

namespace parts {

using core::LevelManager;

void TouchBox::update() {
    vel::BoxCollider2D* box = gameObject().getComponent<vel::BoxCollider2D>();
    if (!box) return;
    vel::GameObject* parent = gameObject().parent();
    Part* part = parent ? parent->getComponent<Part>() : nullptr;

    if (LevelManager::levelStarted && !levelStarted) {
        box->setEnabled(false);
        levelStarted = true;
    } else if (levelStarted && !LevelManager::levelStarted) {
        box->setEnabled(true);
        levelStarted = false;
    } else if (part && part->objectTouched) {
        box->setEnabled(false);
    } else if (!LevelManager::levelStarted) {
        box->setEnabled(true);
    }
    // The faint grab-area picture shows only where it helps: behind a part waiting on the shelf.
    if (part) showHighlight(*box, *part);
}

void TouchBox::showHighlight(const vel::BoxCollider2D& box, const Part& part) {
    vel::GameObject* h = gameObject().find("Highlight");
    if (!h) return;
    bool show = box.enabled() && part.shelved && !part.isHidden() && !part.objectTouched;
    if (show) {
        // As wide as the grab area, as high as the cubby's opening, whatever the part's shelf scale.
        // Set only on a change: every transform change makes the physics look for moved bodies.
        vel::Vec3 world = transform().lossyScale();
        vel::Vec3 scale{box.size().x, world.y != 0 ? kOpeningHeight / world.y : 1, 1};
        vel::Vec3 lp = h->transform().localPosition();
        vel::Vec3 at{box.offset().x, box.offset().y + (world.y != 0 ? kOpeningRise / world.y : 0), lp.z};
        if (!(h->transform().localScale() == scale)) h->transform().setLocalScale(scale);
        if (!(lp == at)) h->transform().setLocalPosition(at);
    }
    if (h->activeSelf() != show) h->setActive(show);
}

}  // namespace parts
