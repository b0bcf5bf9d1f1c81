/*
 * The press plays the click, queues the delayed call and reports the answer; the delayed call then
 * resets the counter and moves on.
 */
#include "frontend/UIRateRemind.h"

#include "core/GameManager.h"
#include "frontend/RatePrompt.h"
#include "platform/Log.h"
#include "services/UAReporting.h"

namespace frontend {

void UIRateRemind::describe(vel::Describe<UIRateRemind>& d) {
    d.field("clickSound", &UIRateRemind::clickSound);
    d.operation("LoadLevels", &UIRateRemind::LoadLevels);
}

void UIRateRemind::onPointerDown() {
    rate::click(clickSound);
    invoke(&UIRateRemind::LoadLevels, rate::kActionDelay);
    rate::report(engine(), &services::UAReporting::RateRemind);
}

void UIRateRemind::LoadLevels() {
    vel::Log::debug("Rate Remind");
    // Unlike the other two answers, this one leaves the don't-ask flag untouched.
    core::GameManager::solvedCounter = 0;
    rate::goOn(engine());
}

}  // namespace frontend
