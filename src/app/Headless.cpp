#include <cmath>

#include "app/App.h"
#include "platform/Engine.h"

namespace app {

int runHeadless(vel::Engine& engine, const Options& options) {
    double seconds = options.seconds < 0 ? 0 : options.seconds;
    int frames = std::max(1, static_cast<int>(std::lround(seconds * 60.0)));
    engine.runFrames(frames);
    return 0;
}

}  // namespace app
