/*
 * Spreads numbered jobs over forked child processes and gathers their text results in the parent
 * through pipes. runJobs spawns the workers, gives each one job, then polls the result pipes: a
 * full result goes to done and earns the worker its next job, while a closed pipe means the child
 * is gone, so its job is reported through crashed. The child loops in serve until its job pipe
 * closes, which is how retire ends it. A worker holds one job at a time, so its pipe carries at
 * most one result.
 */
#include "app/Workers.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

namespace app {

namespace {

// A pipe may take only part of a large result, so each round goes on from where the last write
// stopped; false means the reader is gone or the write failed.
bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

struct Worker {
    pid_t pid = -1;
    int toChild = -1;    // job numbers down
    int fromChild = -1;  // results up: 8 bytes of length, then the text
    bool busy = false;
    // Means something only while busy is set.
    size_t job = 0;
    // Bytes received so far of a result that is not yet complete.
    std::string buffer;
};

// The worker's side: a job number in, its result out, until the pipe closes.
[[noreturn]] void serve(int in, int out, const std::function<std::string(size_t)>& job) {
    for (;;) {
        uint64_t index = 0;
        if (!readAll(in, &index, sizeof index)) break;
        std::string result = job(static_cast<size_t>(index));
        uint64_t size = result.size();
        if (!writeAll(out, &size, sizeof size) || !writeAll(out, result.data(), result.size())) break;
    }
    // No exit handlers: they belong to the parent (its buffers, its sanitizer reports).
    ::_exit(0);
}

bool spawn(Worker& w, std::vector<Worker>& all, const std::function<std::string(size_t)>& job) {
    int down[2], up[2];
    if (::pipe(down) != 0) return false;
    if (::pipe(up) != 0) {
        ::close(down[0]);
        ::close(down[1]);
        return false;
    }
    // fork copies unwritten output buffers, and a child that flushed its copy would print the same
    // text twice.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {down[0], down[1], up[0], up[1]}) ::close(fd);
        return false;
    }
    if (pid == 0) {
        // Only this worker's own ends stay open here, so each pipe closes when its owner lets go.
        for (const Worker& other : all)
            for (int fd : {other.toChild, other.fromChild})
                if (fd >= 0) ::close(fd);
        ::close(down[1]);
        ::close(up[0]);
        serve(down[0], up[1], job);
    }
    ::close(down[0]);
    ::close(up[1]);
    w.pid = pid;
    w.toChild = down[1];
    w.fromChild = up[0];
    w.busy = false;
    // A predecessor that died halfway through a result leaves its bytes here; they would be taken
    // for the new worker's length.
    w.buffer.clear();
    return true;
}

// Closing toChild makes the child's read in serve end, so it exits; -1 keeps the pipe out of poll
// and lets a second call do nothing. The pid stays, for waitpid.
void retire(Worker& w) {
    if (w.toChild >= 0) ::close(w.toChild);
    if (w.fromChild >= 0) ::close(w.fromChild);
    w.toChild = w.fromChild = -1;
}

std::string exitReason(int status) {
    if (WIFSIGNALED(status)) {
        const char* name = strsignal(WTERMSIG(status));
        return "the worker died of signal " + std::to_string(WTERMSIG(status)) + (name ? std::string(" (") + name + ")" : "");
    }
    if (WIFEXITED(status)) return "the worker exited with status " + std::to_string(WEXITSTATUS(status));
    return "the worker stopped";
}

}  // namespace

int processorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors this process is allowed on: bound to 2 of 8, it gives 2.
    // hardware_concurrency may return 0 when the number is unknown, hence the fallback to 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

void runJobs(size_t count, int jobs, const std::function<std::string(size_t)>& job,
             const std::function<void(size_t, const std::string&)>& done,
             const std::function<std::string(size_t, const std::string&)>& crashed) {
    if (jobs <= 1 || count <= 1) {
        for (size_t i = 0; i < count; ++i) done(i, job(i));
        return;
    }
    // A worker that died must not take the checker with it when its pipe is written to.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous);

    // Never more workers than jobs: 3 jobs with 8 asked for start 3. The vector is not resized
    // afterwards, so the pointers in owners stay valid.
    std::vector<Worker> workers(std::min(count, static_cast<size_t>(jobs)));
    size_t next = 0, finished = 0;
    auto give = [&](Worker& w) {
        if (next >= count) {
            retire(w);
            return;
        }
        uint64_t index = next;
        if (writeAll(w.toChild, &index, sizeof index)) {
            w.busy = true;
            // next moves on only once the number is sent; after a failed write the same job goes
            // to another worker, or is run here when none is left.
            w.job = next++;
        } else {
            retire(w);
        }
    };
    for (Worker& w : workers) {
        if (!spawn(w, workers, job)) break;
        give(w);
    }

    while (finished < count) {
        std::vector<pollfd> fds;
        std::vector<Worker*> owners;
        for (Worker& w : workers)
            if (w.fromChild >= 0) {
                fds.push_back({w.fromChild, POLLIN, 0});
                owners.push_back(&w);
            }
        if (fds.empty()) {
            // No worker could be started (or kept): play what is left here.
            while (next < count) {
                done(next, job(next));
                ++next;
                ++finished;
            }
            break;
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            for (Worker& w : workers) retire(w);
            continue;
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = *owners[k];
            char chunk[65536];
            ssize_t n = ::read(w.fromChild, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                w.buffer.append(chunk, static_cast<size_t>(n));
                uint64_t size = 0;
                if (w.buffer.size() >= sizeof size) {
                    std::memcpy(&size, w.buffer.data(), sizeof size);
                    // For the text "ok" size is 2, so 10 bytes are needed; with 9 in the buffer
                    // the result waits for the next read.
                    if (w.buffer.size() >= sizeof size + size) {
                        std::string result = w.buffer.substr(sizeof size, size);
                        w.buffer.erase(0, sizeof size + size);
                        w.busy = false;
                        ++finished;
                        done(w.job, result);
                        give(w);
                    }
                }
                continue;
            }
            // The pipe closed: the worker is gone, with its job unfinished when it was busy.
            int status = 0;
            retire(w);
            ::waitpid(w.pid, &status, 0);
            w.pid = -1;
            if (w.busy) {
                w.busy = false;
                // A crash counts as a finished job and is not tried again; uncounted, it would
                // keep the loop from reaching count.
                ++finished;
                done(w.job, crashed(w.job, exitReason(status)));
                if (next < count && spawn(w, workers, job)) give(w);
            }
        }
    }
    for (Worker& w : workers) {
        // Closing comes first: an idle child waits in serve for a job number until its pipe ends,
        // and waitpid would block along with it.
        retire(w);
        if (w.pid > 0) {
            int status = 0;
            ::waitpid(w.pid, &status, 0);
        }
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace app
