#pragma once
// Runs independent jobs on worker processes. The game keeps its shared level state, the store and
// the services in one place per process, as the game does; a process of its own per worker gives
// every run the same world it has when played alone.
#include <cstddef>
#include <functional>
#include <string>

namespace app {

/// Plays job(i) for every i in [0, count) and hands each result to done(i, result), on the calling
/// thread. With jobs <= 1 everything runs here, in order. Otherwise up to `jobs` worker processes
/// (forked from this one, so they see its memory as it is at the call) take the jobs in index order
/// as they come free; results may arrive out of order. A job whose worker dies gets the result
/// `crashed(i, why)`, and a fresh worker takes the rest.
void runJobs(size_t count, int jobs, const std::function<std::string(size_t)>& job,
             const std::function<void(size_t, const std::string&)>& done,
             const std::function<std::string(size_t, const std::string&)>& crashed);

/// The number of processors this process may use, at least 1.
int processorCount();

}  // namespace app
