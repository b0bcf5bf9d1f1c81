/*
 * Turns a platform name into its code by exact, case-sensitive match: "iOS" gives nothing.
 */
#include "platform/services/PlatformService.h"

namespace vel {

std::optional<Platform> parsePlatform(std::string_view name) {
    if (name == "ios") return Platform::IOS;
    if (name == "android") return Platform::Android;
    if (name == "other") return Platform::Other;
    return std::nullopt;
}

}  // namespace vel
