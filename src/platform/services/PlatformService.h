#pragma once
// Which platform the game believes it runs on; stored progress and store choices depend on it.
#include <optional>
#include <string_view>

#include "platform/services/Service.h"

namespace vel {

/// The codes are the ones stored under "platform".
enum class Platform : int { Other = 0, IOS = 1, Android = 2 };

/// The platform this program was built for (VELLINOR_IOS is set by the iOS build).
constexpr Platform kBuiltFor =
#if defined(__ANDROID__)
    Platform::Android;
#elif defined(VELLINOR_IOS)
    Platform::IOS;
#else
    Platform::Other;
#endif
/// A phone or tablet build: the window is the whole screen, files live where the phone keeps them.
constexpr bool kPhoneBuild = kBuiltFor != Platform::Other;

/// "ios", "android" or "other"; nothing for any other name.
std::optional<Platform> parsePlatform(std::string_view name);

class PlatformService : public Service {
public:
    virtual Platform id() const = 0;
};

/// The platform built for ("other" on a desktop) unless told to pretend otherwise.
class LocalPlatform final : public PlatformService {
public:
    explicit LocalPlatform(Platform id = kBuiltFor) : id_(id) {}
    Platform id() const override { return id_; }
    void set(Platform id) { id_ = id; }

private:
    Platform id_;
};

}  // namespace vel
