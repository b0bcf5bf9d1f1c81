#pragma once
// Which platform the game believes it runs on; stored progress and store choices depend on it.
#include <optional>
#include <string_view>

#include "platform/services/Service.h"

namespace vel {

/// The codes are the ones stored under "platform".
enum class Platform : int { Other = 0, IOS = 1, Android = 2 };

/// "ios", "android" or "other"; nothing for any other name.
std::optional<Platform> parsePlatform(std::string_view name);

class PlatformService : public Service {
public:
    virtual Platform id() const = 0;
};

/// The desktop: "other" unless told to pretend otherwise.
class LocalPlatform final : public PlatformService {
public:
    explicit LocalPlatform(Platform id = Platform::Other) : id_(id) {}
    Platform id() const override { return id_; }
    void set(Platform id) { id_ = id; }

private:
    Platform id_;
};

}  // namespace vel
