#pragma once
// An animator controller: the data of data/animations/NAME.json (format in docs/animation.md).
// Read for each animator that names it, and never changed after reading.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Describe.h"
#include "platform/Refs.h"

namespace vel {

struct StateBehaviourType;

enum class Easing {
    Linear,
    Step,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutBounce
};
/// Maps 0..1 to the eased 0..1 (the back easings overshoot).
float ease(Easing e, float t);

enum class TweenProperty { Position, Rotation, Scale, Alpha };

/// One animated property of a state: values at times, eased between them.
struct TweenTrack {
    struct Key {
        float time = 0;
        float value[3] = {0, 0, 0};
        Easing easing = Easing::Linear;  // how the value arrives at this key from the one before
        bool entry = false;              // takes the value the property had when the state began
    };
    TweenProperty property = TweenProperty::Position;
    std::vector<Key> keys;
    int width = 1;          // how many of x, y, z the values give (the rest stay as they are)
    bool relative = false;  // values are offsets from the pose the animator started with
    bool loop = false;

    float duration() const { return keys.empty() ? 0 : keys.back().time; }
    /// The value at `t` seconds into the track; `entry` stands in for keys marked entry.
    void sample(float t, const float entry[3], float out[3]) const;
};

/// Pictures shown one after another on the object's sprite renderer.
struct SpriteFrames {
    std::vector<SpriteRef> sprites;
    std::vector<float> ends;  // the time each frame ends, from the state's start
    bool loop = false;

    float duration() const { return ends.empty() ? 0 : ends.back(); }
    /// The frame shown `t` seconds into the state.
    size_t frameAt(float t) const;
};

struct AnimCondition {
    int parameter = 0;  // index into the controller's parameters
    bool value = true;
};

struct AnimTransition {
    int to = 0;  // state index in the same layer
    std::vector<AnimCondition> conditions;
    bool exitTime = false;  // only once the state has played to its end
    float minTime = 0;      // only once the state has run this long
};

struct StateBehaviourSpec {
    const StateBehaviourType* type = nullptr;
    std::shared_ptr<const Json> fields;  // the entry as written, read again for every animator
    std::string where;                   // its place in the file, for messages
};

struct AnimState {
    std::string name;
    SpriteFrames frames;  // no sprites: the state leaves the picture alone
    std::vector<TweenTrack> tweens;
    float length = 0;  // the longest track's one pass; what the exit time waits for
    std::vector<AnimTransition> transitions;
    std::vector<StateBehaviourSpec> behaviours;
};

struct AnimLayer {
    std::string name;
    std::vector<AnimState> states;
    int defaultState = 0;
    std::vector<AnimTransition> anyState;
    bool ik = true;  // whether state behaviours get onStateIK on this layer
};

struct AnimParameter {
    std::string name;
    bool defaultValue = false;
};

class AnimatorController {
public:
    static constexpr int kFormat = 1;

    std::string name;  // as the animator's "controller" field names it
    std::string file;  // "animations/NAME.json", for messages
    std::vector<AnimParameter> parameters;
    std::vector<AnimLayer> layers;

    /// Reads data/animations/NAME.json under `dataDir`; a missing or bad file is a DataError
    /// naming the controller file and the place in it.
    static std::shared_ptr<const AnimatorController> load(const std::filesystem::path& dataDir,
                                                          const std::string& name);
    /// Reads a controller from JSON already in memory; `file` names it in messages. Pictures are
    /// checked against `dataDir`/sprites when `dataDir` is given.
    static std::shared_ptr<const AnimatorController> parse(const Json& j, const std::string& name,
                                                           const std::string& file,
                                                           const std::filesystem::path& dataDir);

    int parameterIndex(const std::string& n) const;
    int stateIndex(int layer, const std::string& n) const;
};

/// The value of an Animator's "controller" field: a controller's name and, once read, its data.
struct ControllerRef {
    std::string name;
    std::shared_ptr<const AnimatorController> data;
    bool empty() const { return name.empty() && !data; }
};

/// Reads the name and the controller file it names, so a bad controller stops the load.
void readField(const Json& j, ControllerRef& out, LoadContext& ctx);

}  // namespace vel
