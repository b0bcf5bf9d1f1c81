#pragma once
// The engine: owns the scene's objects, runs the frame loop, keeps time, delayed calls and scene loads.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Refs.h"

namespace vel {

class DataLoader;
class FrameStats;
class Registry;

/// Game time, frame time and the fixed physics step, all scaled by the time scale; real time apart.
struct TimeState {
    /// Seconds between physics steps. Changing it changes how every level plays.
    static constexpr float kFixedStep = 0.02f;

    double time = 0;             // game time since start, scaled
    float deltaTime = 0;         // this frame's game time (the fixed step inside a physics step)
    float timeScale = 1;         // 0 stops physics steps, frame time and delayed calls
    double realtime = 0;         // real seconds since start, never scaled
    float unscaledDeltaTime = 0; // this frame's real time
    double fixedTime = 0;        // game time of the last physics step
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

/// A piece of the engine that takes part in the frame loop (physics, input, animation, drawing...).
/// Phases are called in the order subsystems were created.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void frameBegin() {}
    virtual void pointerPhase() {}
    /// After every behaviour's fixedUpdate: step the simulation and deliver its reports.
    virtual void physicsStep(float /*dt*/) {}
    virtual void animate(float /*dt*/) {}
    virtual void render() {}
    virtual void endOfFrame() {}
    virtual void sceneUnloading() {}
    virtual void sceneLoaded() {}
};

struct EngineConfig {
    std::filesystem::path dataDir;  // the folder holding scenes/, templates/, sprites/, ...
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    /// The engine of this process (behaviours reach it through their object; this is for free code).
    static Engine* current();

    const EngineConfig& config() const { return config_; }
    Registry& registry();
    DataLoader& loader() { return *loader_; }

    // --- time ---
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    /// Game time owed to the physics steps: a frame runs one step for each 0.02 s it holds. With the
    /// game time, it decides in which frames the steps fall; a replay starts its level with both as
    /// its recording found them, so every frame steps as it did.
    double stepPhase() const { return fixedAccumulator_; }
    void setStepPhase(double seconds) { fixedAccumulator_ = seconds; }

    // --- scenes ---
    const std::vector<std::string>& buildOrder() const { return buildOrder_; }
    /// Asks for a scene by name at the end of this frame. A scene that is not in the build order or
    /// whose file is missing is refused with a warning line, and the current scene stays.
    bool loadScene(const std::string& name);
    bool loadScene(int buildIndex);
    /// Loads a scene at once (start-up, tests). Throws DataError on bad data.
    void loadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return sceneName_; }
    /// Index in the build order, or -1 for a scene outside it.
    int activeSceneIndex() const;
    bool sceneLoadPending() const { return !pendingScene_.empty(); }

    // --- objects ---
    /// The first active object with this name, searching the scene then the kept objects, depth first.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// Every root: the scene's, then the kept ones.
    std::vector<GameObject*> roots() const;
    /// Creates a template's instance at a position, named after it plus "(Clone)", turned to
    /// `rotationZ` or, without one, to the template's own rotation. Its awake hooks run at once.
    GameObject* instantiate(const TemplateRef& t, Vec3 position, std::optional<float> rotationZ = std::nullopt);
    GameObject* instantiate(const std::string& templateName, Vec3 position,
                            std::optional<float> rotationZ = std::nullopt);
    /// An empty object made in code, as a root or under `parent`.
    GameObject& createObject(const std::string& name, GameObject* parent = nullptr);
    /// Destroys the object and its children at the end of the frame.
    void destroy(GameObject* obj);
    /// Keeps a root object alive across scene loads.
    void dontDestroyOnLoad(GameObject* obj);

    // --- the frame loop ---
    /// Runs one frame in which `realDelta` seconds of real time passed.
    void frame(float realDelta);
    /// Runs frames of 1/60 s, as the headless runner does.
    void runFrames(int count);
    static constexpr float kHeadlessFrame = 1.0f / 60.0f;
    /// Times every frame's phases into `stats` from now on (nullptr: no timing). `--stats` uses it.
    void setStats(FrameStats* stats) { stats_ = stats; }
    FrameStats* stats() const { return stats_; }

    // --- subsystems ---
    template <class S>
    S& system() {
        for (auto& [type, sys] : systems_)
            if (type == &typeid(S)) return static_cast<S&>(*sys);
        auto owned = std::make_unique<S>(*this);
        S& ref = *owned;
        systems_.emplace_back(&typeid(S), std::move(owned));
        return ref;
    }
    template <class S>
    S* findSystem() const {
        for (auto& [type, sys] : systems_)
            if (type == &typeid(S)) return static_cast<S*>(sys.get());
        return nullptr;
    }

    // --- used by the loader and components ---
    /// Announces a freshly built hierarchy: attaches its components, then runs awake hooks in order.
    void goLive(const std::vector<GameObject*>& roots);
    void adoptRoot(std::unique_ptr<GameObject> obj);
    std::unique_ptr<GameObject> releaseRoot(GameObject* obj);
    void registerBehaviour(Behaviour& b);
    void scheduleCall(Behaviour& b, const std::string& operation, float delay, bool realtime);
    void cancelCalls(const Behaviour& b, const std::string* operation);
    bool hasCall(const Behaviour& b, const std::string& operation) const;
    void awakeIfNeeded(Behaviour& b);

private:
    struct DelayedCall {
        Behaviour* target;
        uint64_t objectId;
        std::string operation;
        double due;
        uint64_t sequence;
        bool realtime;
    };

    template <class Fn>
    void forEachSystem(Fn&& fn);
    void runPendingStarts();
    void runDelayedCalls();
    void endOfFrame();
    void destroyNow(GameObject* obj);
    void unloadScene();
    void teardown(GameObject& obj);
    GameObject* findIn(GameObject& obj, std::string_view name) const;

    EngineConfig config_;
    std::unique_ptr<DataLoader> loader_;
    TimeState time_;
    std::vector<std::string> buildOrder_;
    std::string sceneName_;
    std::string pendingScene_;
    std::vector<std::unique_ptr<GameObject>> sceneRoots_;
    std::vector<std::unique_ptr<GameObject>> keptRoots_;
    bool startsPending_ = true;  // a behaviour may await its start (see runPendingStarts)
    std::vector<Behaviour*> behaviours_;  // in creation order; destroyed ones become null until compacted
    std::vector<GameObject*> destroyQueue_;
    // Pending calls by due time, in game time and in real time; equal times keep scheduling order.
    // A behaviour that asks for the same call every frame piles up hundreds: the due ones are found
    // at the front.
    std::multimap<double, DelayedCall> gameCalls_, realCalls_;
    uint64_t callSequence_ = 0;
    double fixedAccumulator_ = 0;
    std::vector<std::pair<const std::type_info*, std::unique_ptr<Subsystem>>> systems_;
    Engine* previous_ = nullptr;
    FrameStats* stats_ = nullptr;
};

}  // namespace vel
