#pragma once
// The Animator component: runs a controller (data/animations/NAME.json) on its object, moving the
// transform and switching the sprite renderer's picture and alpha, and tells state behaviours.
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/StateBehaviour.h"

namespace vel {

/// Runs in the animate phase (after delayed calls, before drawing), in game time: frozen at time
/// scale 0, idle while its object is inactive or it is disabled. State changes, play() requests
/// and callbacks all happen in that phase. Before its first pass an animator reports its default
/// states; after being deactivated (or disabled) and brought back it starts again from them,
/// keeping its parameters (see docs/animation.md).
class Animator final : public Behaviour {
public:
    ControllerRef controller;  // data field "controller": the controller file's name

    static void describe(Describe<Animator>& d) { d.field("controller", &Animator::controller); }

    Animator();
    ~Animator() override;

    /// Replaces the controller (code-made animators, tests): parameters back to their defaults,
    /// every layer back to its default state.
    void setController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* controllerData() const { return controller.data.get(); }

    /// Sets a bool parameter at once; transitions see it at the next pass. An unknown name is
    /// ignored (with one warning line per name).
    void setBool(const std::string& name, bool value);
    /// The parameter's value; false for an unknown name.
    bool getBool(const std::string& name) const;
    bool hasParameter(const std::string& name) const;

    int layerCount() const { return static_cast<int>(layers_.size()); }
    /// The current state's name on a layer; "" without a controller or for a layer that is not there.
    const std::string& currentStateName(int layer = 0) const;
    bool isInState(const std::string& name, int layer = 0) const { return currentStateName(layer) == name; }
    /// The current state on a layer, as state behaviours see it.
    AnimatorStateInfo currentStateInfo(int layer = 0) const;
    /// Moves the layer to the named state (from its start, even if it is the current one) at the
    /// next pass. False, and nothing changes, for a state that is not there.
    bool play(const std::string& stateName, int layer = 0);

    /// One pass over `dt` seconds of game time. The animate phase calls it; dt 0 does nothing.
    void advance(float dt);

    void onAttach() override;
    void onDetach() override;
    void onDisable() override;

private:
    struct Pose {
        Vec3 position, euler, scale{1, 1, 1};
        float alpha = 1;
    };
    struct LayerRun {
        int state = 0;
        double time = 0;
        bool entered = false;  // the current state's enter has run
        int pendingPlay = -1;
        int shownFrame = -1;
        std::vector<std::vector<float>> entry;  // per tween of the state: its property at the state's start
        std::vector<char> finished;             // per tween: a track that stopped and no longer writes
        std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours;  // per state
    };

    void bind();
    void restart();
    void enter(int layer);
    void exit(int layer);
    int pickTransition(int layer) const;
    void applyPose(int layer);
    void notify(int layer, void (StateBehaviour::*hook)(Animator&, const AnimatorStateInfo&));
    float propertyValue(TweenProperty p, int i) const;
    void writeProperty(const TweenTrack& t, const float v[3]);
    void warnOnce(const std::string& what) const;

    std::vector<char> params_;
    std::vector<LayerRun> layers_;
    Pose rest_;
    bool restTaken_ = false;
    bool restartDue_ = false;
    bool advancing_ = false;
    bool registered_ = false;
    bool controllerPending_ = false;
    std::shared_ptr<const AnimatorController> pendingController_;
    mutable std::vector<std::string> warned_;
};

}  // namespace vel
