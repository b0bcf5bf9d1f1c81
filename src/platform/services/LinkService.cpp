#include "platform/services/LinkService.h"

// A phone starts no programs (Android has posix_spawn only from API 28, iOS forbids it): there
// SdlLinks opens links, and DesktopLinks only records them.
#if defined(__ANDROID__) || defined(VELLINOR_IOS)
#define VEL_LINKS_SPAWN 0
#else
#define VEL_LINKS_SPAWN 1
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstring>

#include "platform/Log.h"

#if VEL_LINKS_SPAWN
extern char** environ;
#endif

namespace vel {

bool isWebAddress(const std::string& s) { return s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0; }

DesktopLinks::~DesktopLinks() {
#if VEL_LINKS_SPAWN
    // Quietly: this may run at exit, after the log itself is gone.
    for (pid_t pid : children_) ::waitpid(pid, nullptr, WNOHANG);
#endif
}

void DesktopLinks::open(const std::string& address) {
    if (!isWebAddress(address)) {
        Log::warning("Not opening \"" + address + "\": only http and https addresses are opened");
        return;
    }
    if (program_.empty() || !VEL_LINKS_SPAWN) {
        Log::debug("Open link " + address);
        opened_.push_back(address);
        return;
    }
#if VEL_LINKS_SPAWN
    // The address is one argv entry: no shell ever sees it, so spaces and ';' stay part of it.
    std::string program = program_;
    std::string arg = address;
    char* argv[] = {program.data(), arg.data(), nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        Log::warning("Cannot open " + address + ": " + program_ + ": " +
                     (rc == ENOENT ? std::string("not installed") : std::strerror(rc)));
        return;
    }
    opened_.push_back(address);
    children_.push_back(pid);
#endif
}

void DesktopLinks::update(double /*realTime*/) {
#if VEL_LINKS_SPAWN
    std::erase_if(children_, [this](pid_t pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == 0) return false;
        if (r == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                : "signal " + std::to_string(WTERMSIG(status));
            Log::warning(program_ + " failed to open the link (" + how + ")");
        }
        return true;
    });
#endif
}

}  // namespace vel
