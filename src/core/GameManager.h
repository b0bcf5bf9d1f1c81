#pragma once
// Process-wide counters and the first-run initialisation of the stored progress.
#include <string>

#include "platform/Component.h"

namespace core {

class GameManager final : public vel::Behaviour {
public:
    // Shared state: lives as long as the process.
    static inline int solvedCounter = 0;
    static inline std::string nextSceneName;

    /// Runs the first-run initialisation before the first frame (once per app start).
    void start() override;

    /// Stores "TL"; on the very first start the platform, version, level 1 unlocked and the
    /// sound and music switches; signs in to the leaderboard on iOS. Every app start runs it
    /// once, before any scene reads the store.
    static void initialiseStore();
    /// Whether this process has run it (so the first scene's GameManager does not repeat it).
    static inline bool initialisedThisRun = false;
};

}  // namespace core
