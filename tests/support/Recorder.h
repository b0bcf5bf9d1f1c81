/*
 * Turns calls made by the engine into strings in one process-wide journal, so a test can compare
 * the exact order in which things ran. Recorder entries carry a label and PhaseRecorder entries
 * are bare words, and both land in the same list, interleaved as they happened. makeEngine clears
 * the journal just before it constructs an engine.
 */
#pragma once
// A test behaviour that writes every hook it receives into one shared journal.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Engine.h"

namespace test {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder final : public vel::Behaviour {
public:
    std::string label;
    vel::ObjectRef buddy;
    vel::TemplateRef spawn;

    // The string names are separate from the C++ names, so renaming a member leaves its described
    // name unchanged.
    static void describe(vel::Describe<Recorder>& d) {
        d.field("label", &Recorder::label);
        d.field("buddy", &Recorder::buddy);
        d.field("spawn", &Recorder::spawn);
        d.operation("Ping", &Recorder::Ping);
        d.operation("Pong", &Recorder::Pong);
    }

    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("Ping"); }
    void Pong() { note("Pong"); }

    // Set from code, as describe leaves it out. The hooks still run while it is true, but add no
    // entries.
    bool quiet = false;

private:
    // A label of "A" gives "A:awake"; an empty label still leaves the colon, as in ":awake".
    void note(const char* what) {
        if (!quiet) journal().push_back(label + ":" + what);
    }
};

/// A subsystem that notes the engine phases in the same journal.
class PhaseRecorder final : public vel::Subsystem {
public:
    explicit PhaseRecorder(vel::Engine&) {}
    void pointerPhase() override { journal().push_back("pointer"); }
    void physicsStep(float) override { journal().push_back("physics"); }
    void animate(float) override { journal().push_back("animate"); }
    void render() override { journal().push_back("render"); }
    void endOfFrame() override { journal().push_back("end"); }
};

}  // namespace test
