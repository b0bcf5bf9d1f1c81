#pragma once
namespace vel {
class Engine;
class Registry;
}  // namespace vel

namespace game {
/// Every game behaviour that a data file may name, in one list.
void registerGameTypes(vel::Registry& r);

/// Once per app start, windowed or headless: after the store and the services are ready and before
/// the first scene loads (first-run initialisation of the stored progress and the shared fields).
void startUp(vel::Engine& engine);
}  // namespace game
