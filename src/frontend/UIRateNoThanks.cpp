/*
 * The press plays the click and reports the refusal at once; the rest waits for the delayed call.
 */
#include "frontend/UIRateNoThanks.h"

#include "core/StoredKeys.h"
#include "frontend/RatePrompt.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "services/UAReporting.h"

namespace frontend {

void UIRateNoThanks::describe(vel::Describe<UIRateNoThanks>& d) {
    d.field("clickSound", &UIRateNoThanks::clickSound);
    d.operation("LoadLevels", &UIRateNoThanks::LoadLevels);
}

void UIRateNoThanks::onPointerDown() {
    rate::click(clickSound);
    rate::report(engine(), &services::UAReporting::RateNo);
    invoke(&UIRateNoThanks::LoadLevels, rate::kActionDelay);
}

void UIRateNoThanks::LoadLevels() {
    // Stored here rather than at the press, so the flag is set only once the delay has run out.
    vel::Prefs::setInt(core::kDontAsk, 1);
    vel::Log::debug("Rate No Thanks");
    rate::goOn(engine());
}

}  // namespace frontend
