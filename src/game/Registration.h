#pragma once
namespace vel {
class Registry;
}

namespace game {
/// Every game behaviour that a data file may name, in one list.
void registerGameTypes(vel::Registry& r);
}  // namespace game
