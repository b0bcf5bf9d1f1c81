#include "app/StatsReport.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/Engine.h"
#include "platform/SpriteLibrary.h"

namespace app {

namespace {
constexpr double kLiveEvery = 5.0;  // seconds of real time between live lines

std::string fixed(double v, int decimals) {
    char b[48];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

double clockSeconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The process's start in seconds since boot, from /proc/self/stat (field 22, in clock ticks);
// negative when it cannot be read.
double processStartSinceBoot() {
    std::ifstream in("/proc/self/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    size_t close = line.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string f;
    // After the name: state is field 3, start time field 22.
    for (int i = 3; i <= 22 && fields >> f; ++i)
        if (i == 22) return std::stod(f) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return -1;
}
}  // namespace

StatsReport::StatsReport(vel::Engine& engine, StatsMode mode, std::ostream& out, std::string what)
    : engine_(engine), mode_(mode), out_(out), what_(std::move(what)) {
    if (on()) engine_.setStats(&stats_);
}

StatsReport::~StatsReport() {
    if (on()) {
        finish();
        engine_.setStats(nullptr);
    }
}

double StatsReport::sinceProcessStart() {
    static const double start = processStartSinceBoot();
    if (start < 0) return -1;
    return clockSeconds(CLOCK_BOOTTIME) - start;
}

double StatsReport::processCpu() { return clockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

uint64_t StatsReport::peakResident() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<uint64_t>(u.ru_maxrss) * 1024;  // Linux reports kilobytes
}

StatsReport::Mark StatsReport::mark() const {
    Mark m;
    m.wall = vel::FrameStats::now();
    m.cpu = processCpu();
    m.frames = stats_.frames();
    m.rasterised = vel::SpriteLibrary::rasterisedCount();
    m.phases = stats_;
    return m;
}

void StatsReport::frameDone() {
    if (!on()) return;
    if (startup_ < 0) {
        // The first frame is the start's last step: the figures count the frames after it.
        startup_ = sinceProcessStart();
        first_ = lastLive_ = lastInterval_ = mark();
        return;
    }
    if (mode_ != StatsMode::Live) return;
    double now = vel::FrameStats::now();
    if (now - lastLive_.wall < kLiveEvery) return;
    Mark m = mark();
    write(("at " + fixed(m.wall - first_.wall, 0) + " s").c_str(), lastLive_, m);
    lastLive_ = m;
}

void StatsReport::interval(int scriptLine) {
    if (!on() || startup_ < 0) return;
    Mark m = mark();
    write(("to line " + std::to_string(scriptLine)).c_str(), lastInterval_, m);
    lastInterval_ = m;
}

void StatsReport::finish() {
    if (!on() || finished_) return;
    finished_ = true;
    if (startup_ < 0) {
        out_ << "vellinor: stats (" << what_ << "): no frame was shown\n";
        return;
    }
    write("in all", first_, mark());
}

void StatsReport::write(const char* label, const Mark& from, const Mark& to) {
    const double wall = to.wall - from.wall;
    const uint64_t frames = to.frames - from.frames;
    const double perFrame = frames > 0 ? 1000.0 / static_cast<double>(frames) : 0;
    std::ostringstream s;
    s << "vellinor: stats (" << what_ << ") " << label << ": " << frames << " frames in " << fixed(wall, 2) << " s, "
      << fixed(wall > 0 ? static_cast<double>(frames) / wall : 0, 1) << " fps, CPU "
      << fixed((to.cpu - from.cpu) * perFrame, 3) << " ms a frame";
    // A player's frames come 60 a second: how much faster than that they were made.
    const double play = static_cast<double>(frames) / 60.0;
    if (frames > 0 && wall > 0) s << ", " << fixed(play / wall, play / wall < 10 ? 2 : 0) << "x real time";
    s << ", peak memory " << fixed(static_cast<double>(peakResident()) / (1024.0 * 1024.0), 0) << " MB";
    s << ", " << (to.rasterised - from.rasterised) << " pictures rasterised";
    if (startup_ >= 0) s << ", first frame " << fixed(startup_, 2) << " s after the start";
    s << "\nvellinor: stats main thread, ms a frame:";
    double phases = 0;
    for (int i = 0; i < vel::FrameStats::kPhases; ++i) {
        auto p = static_cast<vel::FramePhase>(i);
        double ms = (to.phases.seconds(p) - from.phases.seconds(p)) * perFrame;
        phases += ms;
        s << (i ? ", " : " ") << vel::phaseName(p) << " " << fixed(ms, 3);
    }
    // What the main thread spent waiting between frames (pacing) or outside the phases.
    s << "; idle " << fixed(std::max(0.0, wall * perFrame - phases), 3) << "\n";
    out_ << s.str() << std::flush;
}

}  // namespace app
