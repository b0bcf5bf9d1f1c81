#pragma once
// The app's page in the store of the platform we run on, from the game's settings.
#include <string>

namespace vel {
class Engine;
}

namespace frontend {

/// The iOS store's review page when the stored "platform" reads 1, otherwise the Android store's
/// page; "" (with a warning) when the settings cannot be read.
std::string storePageAddress(const vel::Engine& engine);

}  // namespace frontend
