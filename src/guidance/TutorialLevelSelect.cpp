/*
 * Shows the hand once per store: start reads the stored flag, and the delayed ShowHand creates the
 * hand and sets the flag.
 */
#include "guidance/TutorialLevelSelect.h"

#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "guidance/Hands.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"

namespace guidance {

void TutorialLevelSelect::describe(vel::Describe<TutorialLevelSelect>& d) {
    d.field("hand", &TutorialLevelSelect::hand);
    d.operation("ShowHand", &TutorialLevelSelect::ShowHand);
}

void TutorialLevelSelect::start() {
    if (vel::Prefs::getInt(core::kTutorialLevelSelect) != 1) invoke(&TutorialLevelSelect::ShowHand, kDelay);
}

void TutorialLevelSelect::ShowHand() {
    showHandBy(engine(), hand, "001", kOffset);
    // Written along with the hand and not in start, so a visit that ends before the delay doesn't
    // use up the hint.
    vel::Prefs::setInt(core::kTutorialLevelSelect, 1);
}

void TutorialLevelSelect::update() {
    if (core::LevelManager::levelStarted) removeHand(engine(), kTapHand);
}

}  // namespace guidance
