#pragma once
// The level-select screen's music: the title's music plays on when the screen is entered from the
// title; from anywhere else (a level, the rating prompt) the level-select tune starts afresh.
// Esc or the back key leaves for the title, as the back-to-title button does.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace frontend {

class LevelSelect final : public vel::Behaviour {
public:
    vel::ClipRef soundtrack;

    static void describe(vel::Describe<LevelSelect>& d) { d.field("soundtrack", &LevelSelect::soundtrack); }

    void start() override;
    void update() override;
};

}  // namespace frontend
