/*
 * A press plays the click, and 0.15 seconds later the store page opens; an empty address, as when
 * the settings cannot be read, opens nothing.
 */
#include "frontend/TitleRateButton.h"

#include "core/OneShot.h"
#include "frontend/StorePage.h"
#include "frontend/TitlePlayButton.h"
#include "platform/services/Services.h"

namespace frontend {

void TitleRateButton::onPointerDown() {
    core::playOneShot(clickSound, core::kClickVolume);
    invoke("RateLink", TitlePlayButton::kActionDelay);
}

void TitleRateButton::RateLink() {
    std::string address = storePageAddress(engine());
    if (!address.empty()) vel::Services::links().open(address);
}

}  // namespace frontend
