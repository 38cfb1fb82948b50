#include "engine/search/parallel_search.h"

#include "engine/progress.h"
#include "engine/planning/random.h"
#include "engine/planning/search.h"
#include "engine/search/fastscore.h"
#include "engine/search/progressfeed.h"
#include "engine/search/rotation_grid.h"
#include "engine/search/seatsampler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tarvelon {

namespace {

// The stream of the grid built when random fills do not complete; no block of tries reaches it.
constexpr std::uint64_t BuiltGridStream = ~std::uint64_t{0};

// How often the waiting caller passes the grid count on to the sink.
constexpr auto ProgressInterval = std::chrono::milliseconds(20);


struct SharedRun {
    SharedRun(std::uint64_t runSeed, std::uint64_t gridCount, std::uint64_t firstFillGiveUpLimit,
              std::uint64_t firstFillSeatLimit)
        : seed(runSeed)
        , grids(gridCount)
        , streams((gridCount + TriesPerStream - 1) / TriesPerStream)
        , giveUpLimit(firstFillGiveUpLimit)
        , seatLimit(firstFillSeatLimit)
    {
    }

    const std::uint64_t seed;
    const std::uint64_t grids;
    const std::uint64_t streams;
    const std::uint64_t giveUpLimit;
    const std::uint64_t seatLimit;
    std::atomic<std::uint64_t> nextStream{0};
    // Raised by the calling thread when the caller's stop is raised or the sink
    // fails, so that the workers watch one flag that the engine owns.
    std::atomic<bool> halt{false};
    // Raised when the run's first fill reached neverCompletesAfter fresh starts
    // or NeverCompletesAfterSeats seats given up.
    std::atomic<bool> neverCompletes{false};
    std::mutex mutex;
    std::condition_variable workerDone;
    int running = 0;
    // The first failure of a worker; the others are halted and it is thrown after the join.
    std::exception_ptr failure;
};

// One thread's scratch, allocated before the threads start and reused for every grid.
class Worker {
public:
    Worker(const GridParams& params, const SeatSamplerPlan& plan, HeatTable& work, HeatTable& best)
        : work_(&work)
        , best_(&best)
        , fill_(plan)
        , scorer_(params)
    {
    }

    void run(SharedRun& shared, const std::atomic<bool>* halt)
    {
        std::uint64_t count = 0;
        for (;;) {
            const std::uint64_t stream = shared.nextStream.fetch_add(1, std::memory_order_relaxed);
            if (stream >= shared.streams)
                return;
            const std::uint64_t first = stream * TriesPerStream;
            const std::uint64_t end = std::min(shared.grids, first + TriesPerStream);
            Random random(streamSeed(shared.seed, stream));
            fill_.restart();
            for (std::uint64_t tryNumber = first; tryNumber < end; ++tryNumber) {
                if (stopRequested(halt))
                    return;
                // Only the first try decides, so that the decision depends on the seed alone.
                const std::uint64_t giveUpLimit = tryNumber == 0 ? shared.giveUpLimit : 0;
                const std::uint64_t seatLimit = tryNumber == 0 ? shared.seatLimit : 0;
                if (!fill_.fill(*work_, random, halt, nullptr, giveUpLimit, seatLimit)) {
                    if (!stopRequested(halt)) {
                        shared.neverCompletes = true;
                        shared.halt = true;
                    }
                    return;
                }
                const std::int64_t score = scorer_.score(*work_);
                // Streams are taken in ascending order, so a tie here is a later try.
                if (!bestScore_ || score < *bestScore_) {
                    bestScore_ = score;
                    bestTry_ = tryNumber;
                    std::swap(work_, best_);
                }
                made_.store(++count, std::memory_order_relaxed);
            }
        }
    }

    std::uint64_t made() const { return made_.load(std::memory_order_relaxed); }
    const std::optional<std::int64_t>& bestScore() const { return bestScore_; }
    std::uint64_t bestTry() const { return bestTry_; }
    const HeatTable& best() const { return *best_; }

private:
    HeatTable* work_;
    HeatTable* best_;
    SeatSamplerFill fill_;
    FastScorer scorer_;
    std::optional<std::int64_t> bestScore_;
    std::uint64_t bestTry_ = 0;
    // Read by the waiting caller; a line of its own keeps the threads from sharing one.
    alignas(64) std::atomic<std::uint64_t> made_{0};
};

using Workers = std::vector<std::unique_ptr<Worker>>;

std::uint64_t madeByAll(const Workers& workers)
{
    std::uint64_t made = 0;
    for (const auto& worker : workers)
        made += worker->made();
    return made;
}

void runOnThread(Worker& worker, SharedRun& shared)
{
    try {
        worker.run(shared, &shared.halt);
    } catch (...) {
        // Nothing may leave a thread; the caller throws it once all have ended.
        const std::lock_guard lock(shared.mutex);
        if (!shared.failure)
            shared.failure = std::current_exception();
        shared.halt = true;
    }
    const std::lock_guard lock(shared.mutex);
    --shared.running;
    shared.workerDone.notify_one();
}

void haltAndJoin(std::vector<std::thread>& threads, SharedRun& shared)
{
    shared.halt = true;
    for (auto& thread : threads)
        thread.join();
}

// Starts a thread for every worker, or as many as the system gives. Any
// other failure of a start stops and joins those already started before it
// goes on, so that no joinable thread is left behind.
std::vector<std::thread> startThreads(Workers& workers, SharedRun& shared,
                                      const ParallelSearch::ThreadStarter& startThread)
{
    std::vector<std::thread> threads;
    threads.reserve(workers.size());
    try {
        for (auto& worker : workers) {
            {
                const std::lock_guard lock(shared.mutex);
                ++shared.running;
            }
            const auto uncount = [&shared] {
                const std::lock_guard lock(shared.mutex);
                --shared.running;
            };
            try {
                threads.push_back(startThread([&shared, &worker = *worker] { runOnThread(worker, shared); }));
            } catch (const std::system_error&) {
                // The threads that did start still share out all the tries.
                uncount();
                break;
            } catch (...) {
                uncount();
                throw;
            }
        }
    } catch (...) {
        haltAndJoin(threads, shared);
        throw;
    }
    return threads;
}

// Waits for the workers, passing the grid count on to the sink and the
// caller's stop on to the workers, until all of them are done.
void followWorkers(const Workers& workers, SharedRun& shared, ProgressFeed& feed, const std::atomic<bool>* stop)
{
    std::unique_lock lock(shared.mutex);
    while (shared.running > 0) {
        shared.workerDone.wait_for(lock, ProgressInterval);
        lock.unlock();
        if (stopRequested(stop))
            shared.halt = true;
        feed.advanceTo(madeByAll(workers));
        lock.lock();
    }
}

// The lowest score, and among equals the lowest try number.
const Worker* winnerOf(const Workers& workers)
{
    const Worker* winner = nullptr;
    for (const auto& worker : workers) {
        if (!worker->bestScore())
            continue;
        if (!winner
            || std::pair(*worker->bestScore(), worker->bestTry()) < std::pair(*winner->bestScore(), winner->bestTry()))
            winner = worker.get();
    }
    return winner;
}

} // namespace

std::uint64_t gridsFor(double tries)
{
    if (!(tries > 0.0))
        return 0;
    return static_cast<std::uint64_t>(std::ceil(std::min(tries, MaxTries)));
}

SearchResult ParallelSearch::run(const Request& request, HeatTable& grid, HeatTable& bestGrid, ProgressSink& sink,
                                 const std::atomic<bool>* stop)
{
    const GridParams& params = request.params;
    const std::uint64_t seed = request.seed;
    const int heats = usedHeats(params);
    const int cars = usedCars(params);
    const SeatSamplerPlan plan(params);
    SearchResult result;
    SharedRun shared(seed, gridsFor(params.tries), neverCompletesAfter(params), NeverCompletesAfterSeats);

    if (shared.grids > 0 && !progressValue(1.0, params.tries)) {
        // A one-by-one search fails on its first progress value, right after its first fill,
        // and leaves that fill in grid.
        SeatSamplerFill fill(plan);
        Random random(streamSeed(seed, 0));
        if (fill.fill(grid, random, stop)) {
            result.gridsMade = 1.0;
            result.failure = Failure{Failure::Kind::FloatingPoint, InvalidFloatingPointOperation};
            return result;
        }
        result.stopped = true;
        grid.copyFrom(bestGrid, heats, cars);
        return result;
    }

    Workers workers;
    const auto workerCount = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(request.threads, 1)), shared.streams);
    while (workerTables_.size() < 2 * workerCount)
        workerTables_.push_back(std::make_unique<HeatTable>());
    for (std::uint64_t i = 0; i < workerCount; ++i)
        workers.push_back(std::make_unique<Worker>(params, plan, *workerTables_[2 * i], *workerTables_[2 * i + 1]));

    ProgressFeed feed(sink, params.tries);
    std::vector<std::thread> pool = startThreads(workers, shared, startThread_);
    if (pool.empty() && !workers.empty()) {
        workers.front()->run(shared, stop); // no thread to be had: the work is done here
    } else {
        try {
            followWorkers(workers, shared, feed, stop);
        } catch (...) {
            // The sink failed: no thread may outlive this call.
            haltAndJoin(pool, shared);
            throw;
        }
    }
    for (auto& thread : pool)
        thread.join();
    if (shared.failure)
        std::rethrow_exception(shared.failure);
    Random builtRandom(streamSeed(seed, BuiltGridStream));
    if (shared.neverCompletes && !stopRequested(stop) && buildShuffledGrid(params, bestGrid, builtRandom)) {
        // Grids that other threads made meanwhile came from later tries; the set's verdict stands.
        feed.advanceTo(shared.grids);
        result.constructed = true;
        result.gridsMade = 1.0;
        result.bestScore = FastScorer(params).score(bestGrid);
        grid.copyFrom(bestGrid, heats, cars);
        return result;
    }
    const std::uint64_t made = madeByAll(workers);
    feed.advanceTo(made);

    if (const Worker* winner = winnerOf(workers)) {
        result.bestScore = winner->bestScore();
        bestGrid.copyFrom(winner->best(), heats, cars);
    }
    result.gridsMade = static_cast<double>(made);
    result.stopped = made < shared.grids;
    grid.copyFrom(bestGrid, heats, cars);
    return result;
}

} // namespace tarvelon
