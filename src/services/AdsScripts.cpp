#include "services/AdsScripts.h"

#include "core/LevelManager.h"
#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/Services.h"

namespace services {

using core::LevelManager;
using vel::Prefs;

namespace {
constexpr const char* kRewardedIos = "Rewarded_iOS";
constexpr const char* kRewardedAndroid = "Rewarded_Android";

// The advertising game id of the store we run on, from the settings.
std::string settingsGameId(const vel::Engine& engine, bool ios) {
    try {
        // The app checked the file at start, so this only fails if it changed since.
        vel::Settings settings = vel::Settings::load(engine.config().dataDir / "settings.json");
        return ios ? settings.iosAdsGameId : settings.androidAdsGameId;
    } catch (const vel::DataError& e) {
        vel::Log::warning(std::string("no advertising game id: ") + e.what());
        return {};
    }
}
}  // namespace

void AdsScripts::describe(vel::Describe<AdsScripts>& d) { d.field("myPlacementId", &AdsScripts::myPlacementId); }

void AdsScripts::start() {
    // "platform" 0 (neither store) takes the Android settings, like 2.
    const bool ios = Prefs::getInt(core::kPlatform) == core::kPlatformIos;
    gameId_ = settingsGameId(engine(), ios);
    rewardedAdUnit = ios ? kRewardedIos : kRewardedAndroid;
    vel::AdsService& ads = vel::Services::ads();
    ads.setListener(this);
    registered_ = true;
    ads.initialize(gameId_, testMode);
}

void AdsScripts::onDestroy() {
    // The service never hears from us again: reports still on their way are dropped, not sent to
    // a controller that is gone.
    if (registered_) vel::Services::ads().removeListener(this);
    registered_ = false;
}

void AdsScripts::ShowAd(int adType) {
    if (adType != kRewardedVideo) return;
    rewardedAd = true;
    onReady(rewardedAdUnit);
}

void AdsScripts::onReady(const std::string& placement) {
    if (myPlacementId.empty() || placement != myPlacementId) return;
    disableAudio();
    vel::Services::ads().show(myPlacementId);
}

void AdsScripts::onStart(const std::string& /*placement*/) {}

void AdsScripts::onError(const std::string& /*message*/) {}

void AdsScripts::onFinish(const std::string& /*placement*/, int result) {
    enableAudio();
    switch (result) {
        case vel::kAdFailed:
            vel::Log::debug("AD FAILED");
            vel::Log::warning("The ad did not finish due to an error.");
            break;
        case vel::kAdSkipped:
            vel::Log::debug("AD SKIPED");
            break;
        case vel::kAdFinished:
            if (LevelManager::levelNumber <= core::kLastLevel - 1 && rewardedAd) {
                myPlacementId.clear();
                vel::Engine& e = engine();
                // The load happens at the end of the frame, after the unlock below.
                e.loadScene(e.activeSceneIndex() + 1);
                LevelManager::levelNumber += 1;
                const std::string key = core::levelKey(LevelManager::levelNumber);
                const int state = Prefs::getInt(key);
                if (state == core::kLevelNotUnlocked || state == core::kLevelLocked) Prefs::setInt(key, core::kLevelUnlocked);
            }
            break;
        default:
            break;
    }
}

void AdsScripts::setMusicMuted(bool muted) {
    // With the music switched off it is muted already, and stays so.
    if (Prefs::getInt(core::kMusic) != 1) return;
    vel::GameObject* music = engine().find("BackgroundMusic");
    if (vel::AudioSource* source = music ? music->getComponent<vel::AudioSource>() : nullptr) source->setMute(muted);
}

void AdsScripts::disableAudio() { setMusicMuted(true); }
void AdsScripts::enableAudio() { setMusicMuted(false); }

}  // namespace services
