#pragma once
// The app's part of every frame: the outside services' reports first, the store to disk last.
#include "platform/Engine.h"

namespace app {

/// Created right after the engine and before the first scene, so its frameBegin runs ahead of every
/// other subsystem's and of all behaviours, and its endOfFrame after the frame's destroys and scene load.
class AppFrame final : public vel::Subsystem {
public:
    explicit AppFrame(vel::Engine& engine) : engine_(engine) {}
    /// Services::update with the engine's real time, which also drains the main-thread queue.
    void frameBegin() override;
    /// PrefsStore::flush on the current store; cheap when nothing changed.
    void endOfFrame() override;

private:
    vel::Engine& engine_;
};

}  // namespace app
