#include "frontend/TitleGameCenterButton.h"

#include "core/OneShot.h"
#include "core/StoredKeys.h"
#include "frontend/TitlePlayButton.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/services/Services.h"

namespace frontend {

void TitleGameCenterButton::start() {
    if (vel::Prefs::getInt(core::kPlatform) != core::kPlatformAndroid) return;
    // Hidden at once, so it is not drawn in the frame before the destroy takes effect.
    gameObject().setActive(false);
    engine().destroy(&gameObject());
}

void TitleGameCenterButton::onPointerDown() {
    core::playOneShot(clickSound, core::kClickVolume);
    invoke("LoadLevels", TitlePlayButton::kActionDelay);
    vel::Log::debug("GameCenter Clicked");
}

void TitleGameCenterButton::LoadLevels() {
    vel::Services::leaderboard().showBoard(core::kLeaderboardId);
}

}  // namespace frontend
