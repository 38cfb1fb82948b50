#pragma once

#include "engine/planning/grid.h"
#include "engine/progress.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tarvelon {

struct SearchResult;

// Tries are handed out in blocks of this many; block b draws from the stream
// streamSeed(seed, b), so a grid depends on the seed and its try number only,
// never on the thread that made it.
inline constexpr std::uint64_t TriesPerStream = 64;

// The grids a search makes for T tries: ceil(T), none for T <= 0.
std::uint64_t gridsFor(double tries);

// The search of MeetingPlanner::findBestGrid on several worker threads with the
// fast fill and scorer. The winner is the grid of the lowest score and, among
// equals, the lowest try number: the one a single thread going through the
// tries in order would keep. The calling thread only waits and moves the sink.
class ParallelSearch {
public:
    struct Request {
        const GridParams& params; // must pass checkParams
        std::uint64_t seed;
        int threads;              // at least 1
    };

    // Writes the winner into `bestGrid` and then into `grid`. A thread the
    // system refuses leaves the tries to those that started; any other
    // failure (no memory, a fault in a worker) is thrown once every thread
    // that did start has been stopped and joined.
    SearchResult run(const Request& request, HeatTable& grid, HeatTable& bestGrid, ProgressSink& sink,
                     const std::atomic<bool>* stop);

    // How a worker thread is started; fault drills put in one that fails.
    using ThreadStarter = std::function<std::thread(std::function<void()> body)>;
    void useThreadStarter(ThreadStarter starter) { startThread_ = std::move(starter); }

private:
    ThreadStarter startThread_ = [](std::function<void()> body) { return std::thread(std::move(body)); };
    // Two tables for each worker thread, kept from one run to the next: a
    // fresh table costs some 160 KB of page faults and clearing, a good part
    // of a short run.
    std::vector<std::unique_ptr<HeatTable>> workerTables_;
};

} // namespace tarvelon
