/*
 * Picks the button's sprite from the root part's flip options on waking, and hands each accepted
 * press to that part's OnDoubleClick. Both look the part up afresh.
 */
#include "parts/PartFlipButton.h"

#include "core/LevelManager.h"
#include "parts/Part.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace parts {

Part* PartFlipButton::rootPart() const { return gameObject().root()->getComponent<Part>(); }

void PartFlipButton::awake() {
    Part* part = rootPart();
    auto* r = gameObject().getComponent<vel::SpriteRenderer>();
    if (!part || !r) return;
    if (part->hFlipOption) r->setSprite(flipH);
    if (part->vFlipOption) r->setSprite(flipV);
}

void PartFlipButton::onPointerDown() {
    Part* part = rootPart();
    if (!part) return;
    float now = static_cast<float>(engine().time().time);
    // After a press at 10.00, one at 10.25 is still dropped. flipTime starts at 0, so the first
    // 0.25 s are too.
    if (!(now > flipTime + kPressInterval)) return;
    flipTime = now;
    core::LevelManager::lastTouched = &part->gameObject();
    part->flipped = false;
    part->OnDoubleClick(false);
}

}  // namespace parts
