#include "frontend/StorePage.h"

#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"

namespace frontend {

std::string storePageAddress(const vel::Engine& engine) {
    vel::Settings settings;
    try {
        // Read at the press: the app checked the file at start, so this only fails if it changed since.
        settings = vel::Settings::load(engine.config().dataDir / "settings.json");
    } catch (const vel::DataError& e) {
        vel::Log::warning(std::string("no store page: ") + e.what());
        return {};
    }
    return vel::Prefs::getInt(core::kPlatform) == core::kPlatformIos ? settings.iosStorePage
                                                                     : settings.androidStorePage;
}

}  // namespace frontend
