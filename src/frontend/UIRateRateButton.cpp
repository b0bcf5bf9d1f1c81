/*
 * The press plays the click and reports the answer at once. After the delay, LoadLevels stores the
 * don't-ask flag, unlocks levels, opens the store page and loads the level select, in that order.
 */
#include "frontend/UIRateRateButton.h"

#include "core/LevelManager.h"
#include "core/Scenes.h"
#include "core/StoredKeys.h"
#include "frontend/RatePrompt.h"
#include "frontend/StorePage.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/services/Services.h"
#include "services/UAReporting.h"

namespace frontend {

using vel::Prefs;

void UIRateRateButton::describe(vel::Describe<UIRateRateButton>& d) {
    d.field("clickSound", &UIRateRateButton::clickSound);
    d.operation("LoadLevels", &UIRateRateButton::LoadLevels);
}

void UIRateRateButton::onPointerDown() {
    rate::click(clickSound);
    rate::report(engine(), &services::UAReporting::RateYes);
    invoke(&UIRateRateButton::LoadLevels, rate::kActionDelay);
}

// With levelNumber at 10 the loop covers levels 10 to 15 and leaves those already cleared as they
// are. An empty store address skips only the link; the unlocks and the scene change still happen.
void UIRateRateButton::LoadLevels() {
    vel::Log::debug("Rate Clicked Rate Screen");
    Prefs::setInt(core::kDontAsk, 1);
    // Cleared levels stay cleared; "not yet unlocked" and "locked" both open.
    for (int n = core::LevelManager::levelNumber; n < core::LevelManager::levelNumber + kUnlockedLevels; ++n)
        if (Prefs::getInt(core::levelKey(n)) != core::kLevelCleared)
            Prefs::setInt(core::levelKey(n), core::kLevelUnlocked);
    std::string page = storePageAddress(engine());
    if (!page.empty()) vel::Services::links().open(page);
    engine().loadScene(core::kLevelsScene);
}

}  // namespace frontend
