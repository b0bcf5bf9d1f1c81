#pragma once
// The animate phase: every animator, in the order they were created, once a frame in game time.
#include <vector>

#include "platform/Engine.h"

namespace vel {

class Animator;

class AnimatorSystem final : public Subsystem {
public:
    explicit AnimatorSystem(Engine& engine);

    /// Runs each active and enabled animator over this frame's game time; nothing at all when the
    /// time scale is 0. Animators created during the pass start on the next frame.
    void animate(float dt) override;

    void add(Animator& a);
    void remove(Animator& a);
    /// Animators in creation order (destroyed ones already gone).
    std::vector<Animator*> animators() const;

private:
    std::vector<Animator*> list_;  // creation order; a removal during a pass leaves a null
    bool running_ = false;
};

}  // namespace vel
