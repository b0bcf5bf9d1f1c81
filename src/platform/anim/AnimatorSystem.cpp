/*
 * Keeps the list of animators and advances the active, enabled ones once per pass. Animators may
 * be added or removed while a pass runs, so the pass fixes its count first and clears emptied
 * slots last.
 */
#include "platform/anim/AnimatorSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"

namespace vel {

AnimatorSystem::AnimatorSystem(Engine& /*engine*/) {}

void AnimatorSystem::animate(float dt) {
    if (dt <= 0) return;
    running_ = true;
    size_t n = list_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = list_[i];
        if (a && a->isActiveAndEnabled()) a->advance(dt);
    }
    running_ = false;
    std::erase(list_, nullptr);
}

void AnimatorSystem::add(Animator& a) {
    if (std::find(list_.begin(), list_.end(), &a) == list_.end()) list_.push_back(&a);
}

void AnimatorSystem::remove(Animator& a) {
    auto it = std::find(list_.begin(), list_.end(), &a);
    if (it == list_.end()) return;
    // Erasing during a pass would shift later animators down and make the loop skip one.
    if (running_)
        *it = nullptr;
    else
        list_.erase(it);
}

std::vector<Animator*> AnimatorSystem::animators() const {
    std::vector<Animator*> out;
    for (Animator* a : list_)
        if (a) out.push_back(a);
    return out;
}

}  // namespace vel
