#pragma once
// Brings SDL up for the windowed game and takes it down again.
#include <string>

namespace vel {

class SdlContext {
public:
    /// Initialises SDL's video and events; on failure ok() is false and error() says why.
    SdlContext();
    ~SdlContext();
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    bool ok_ = false;
    std::string error_;
};

}  // namespace vel
