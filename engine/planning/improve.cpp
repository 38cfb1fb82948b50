#include "engine/planning/improve.h"

#include "engine/improve/car_assignment.h"
#include "engine/improve/cyclic_search.h"
#include "engine/improve/designs.h"
#include "engine/improve/meeting_state.h"
#include "engine/improve/planes.h"
#include "engine/improve/tabu_search.h"
#include "engine/planning/order.h"
#include "engine/planning/random.h"
#include "engine/planning/score.h"
#include "engine/planning/seating.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace tarvelon {

namespace {

using Clock = std::chrono::steady_clock;

// Cell reads beyond which the pair-by-pair reference score would hold up the
// return for long; past it the final check recounts meetings heat by heat.
constexpr double ReferenceScoreReads = 5e7;
constexpr auto ProgressInterval = std::chrono::milliseconds(40);

// At best each meeting is a pair's first.
std::int64_t boundFor(std::int64_t meetings, std::int64_t pairs)
{
    return scoreFromMeetings(meetings, pairs, std::min(pairs, meetings));
}

std::int64_t fullScore(const GridParams& params, const HeatTable& grid)
{
    const double reads = static_cast<double>(pairsAmong(params.peoples)) * usedHeats(params) * 2.0 * usedCars(params);
    return reads <= ReferenceScoreReads ? scoreGrid(params, grid) : meetingTotals(params, grid).score();
}

// The participants of each heat, counted from 0, in car order.
std::vector<std::vector<int>> heatMembers(const GridParams& params, const HeatTable& grid)
{
    std::vector<std::vector<int>> heats(static_cast<std::size_t>(usedHeats(params)));
    for (int h = 1; h <= usedHeats(params); ++h) {
        for (int c = 1; c <= usedCars(params); ++c) {
            if (grid.at(h, c) != 0)
                heats[h - 1].push_back(grid.at(h, c) - 1);
        }
    }
    return heats;
}

// Agreement of the incremental counts with a recount and with the reference score.
bool agreesWithReference(const GridParams& params, const MeetingState& state, HeatTable& scratch)
{
    if (!state.matchesRecount())
        return false;
    for (int h = 0; h < state.heatCount(); ++h) {
        for (int c = 0; c < usedCars(params); ++c)
            scratch.at(h + 1, c + 1) = c < state.heatSize(h) ? state.member(h, c) + 1 : 0;
    }
    return scoreGrid(params, scratch) == state.score();
}

// Gives the heats of the best grid their cars and writes it into `grid`, only
// once it is seen to keep the seating rules and to score `score`.
bool seatBest(const GridParams& params, const std::vector<std::vector<int>>& heats, std::int64_t score,
              HeatTable& grid)
{
    auto seated = std::make_unique<HeatTable>();
    if (!assignCars(heats, params.peoples, usedCars(params), *seated) || !keepsSeatingRules(params, *seated) ||
        fullScore(params, *seated) != score)
        return false;
    grid.copyFrom(*seated, usedHeats(params), usedCars(params));
    return true;
}

// Tells the sink the share of the limit used and the best score, every so often.
class ProgressReporter {
public:
    explicit ProgressReporter(ProgressSink* progress)
        : progress_(progress)
    {
    }

    void maybeReport(Clock::time_point now, double share, std::int64_t bestScore)
    {
        if (!progress_ || (reported_ && now - lastReport_ < ProgressInterval))
            return;
        reported_ = true;
        lastReport_ = now;
        report(positionOf(share), bestScore);
    }

    void finish(double share, std::int64_t bestScore, bool stopped)
    {
        if (progress_)
            report(stopped ? positionOf(share) : 1000, bestScore);
    }

private:
    static std::int32_t positionOf(double share)
    {
        return static_cast<std::int32_t>(std::clamp(std::nearbyint(share * 1000.0), 0.0, 1000.0));
    }

    void report(std::int32_t position, std::int64_t bestScore)
    {
        // Shares from several threads may come in out of step; the bar never goes back.
        position = std::max(position, position_);
        position_ = position;
        progress_->setBestScore(bestScore);
        progress_->setPosition(position);
    }

    ProgressSink* progress_;
    Clock::time_point lastReport_{};
    bool reported_ = false;
    std::int32_t position_ = 0;
};

inline constexpr int MaxThreads = 256;
// Steps without a better cyclic grid, per base heat, after which the next shape gets its turn.
inline constexpr std::uint64_t ShapeStallSteps = 1000;
inline constexpr std::uint64_t NoPerfectGrid = UINT64_MAX;
// Rounds through the cyclic shapes with rest.
inline constexpr std::size_t RestShapeRounds = 4;
// The random stream that bends a nearby plane, apart from the threads' streams.
inline constexpr std::uint64_t NearbyPlaneStream = 1000;

// A grid as heats of participants, with what decides between two grids:
// with rest the drives back to back in the heats' order, then the score,
// then how unevenly the pairs meet.
struct Candidate {
    std::int64_t score = 0;
    std::int64_t unevenness = 0;
    std::int64_t backToBack = 0; // counted with rest only
    std::vector<std::vector<int>> heats;

    bool beats(const Candidate& other) const
    {
        return std::tuple(backToBack, score, unevenness) < std::tuple(other.backToBack, other.score, other.unevenness);
    }
};

Candidate candidateOf(int peoples, std::vector<std::vector<int>> heats, bool rest = false)
{
    const MeetingState state(peoples, heats, MeetingState::Focus::Repeats, rest);
    return {state.score(), state.unevenness(), state.backToBack(), std::move(heats)};
}

// The heats in the order with the fewest drives back to back that orderHeats finds.
std::vector<std::vector<int>> restfulOrder(int peoples, int cars, std::vector<std::vector<int>> heats)
{
    const auto count = static_cast<int>(heats.size());
    if (count < 2)
        return heats;
    auto table = std::make_unique<HeatTable>();
    for (int h = 0; h < count; ++h) {
        for (int c = 0; c < cars; ++c)
            table->at(h + 1, c + 1) = c < static_cast<int>(heats[h].size()) ? heats[h][c] + 1 : 0;
    }
    orderHeats(makeParams(peoples, cars, count, 0.0), *table);
    for (int h = 0; h < count; ++h) {
        heats[h].clear();
        for (int c = 1; c <= cars; ++c) {
            if (table->at(h + 1, c) != 0)
                heats[h].push_back(table->at(h + 1, c) - 1);
        }
    }
    return heats;
}

// A grid made without regard to its order (a plane, a cyclic grid), put in
// its most restful order first when rest counts.
Candidate orderedCandidateOf(int peoples, int cars, std::vector<std::vector<int>> heats, bool rest)
{
    if (!rest)
        return candidateOf(peoples, std::move(heats));
    return candidateOf(peoples, restfulOrder(peoples, cars, std::move(heats)), true);
}

// The least unevenness Tm meetings among P pairs allow: counts q and q + 1 only.
std::int64_t leastUnevenness(std::int64_t meetings, std::int64_t pairs)
{
    if (pairs == 0)
        return 0;
    const std::int64_t q = meetings / pairs;
    const std::int64_t r = meetings % pairs;
    return r * MeetingState::unevennessOf(static_cast<int>(q + 1)) +
           (pairs - r) * MeetingState::unevennessOf(static_cast<int>(q));
}

// What every search thread reads and what the calling thread watches.
struct SharedSearch {
    SharedSearch(int threads, std::int64_t startScore)
        : bestScores(static_cast<std::size_t>(threads))
        , work(static_cast<std::size_t>(threads))
    {
        for (auto& score : bestScores)
            score.store(startScore);
    }

    // Raised on the caller's stop and on a fault, so that every thread ends.
    std::atomic<bool> halt{false};
    // Of the grids nothing can beat, the one found with the least work (then
    // by the lowest thread): work * MaxThreads + thread. It wins, so a thread
    // whose own key has passed it may end, and the winner does not depend on timing.
    std::atomic<std::uint64_t> perfectKey{NoPerfectGrid};
    std::vector<std::atomic<std::int64_t>> bestScores;
    std::vector<std::atomic<double>> work; // share of the thread's limit used
};

// The limits of one improvement and the problem every thread works on.
struct SearchPlan {
    const GridParams& params;
    const ImproveOptions& options;
    const std::atomic<bool>* stop;
    Clock::time_point start;
    std::uint64_t seed;
    int threads;
    std::uint64_t workBudget;      // per thread, when the work ends the run
    std::int64_t bound;
    std::int64_t leastUnevenness;  // of a grid at the bound
    bool spreadMatters;            // more meetings than pairs: the counts can be uneven
    const Candidate* startCandidate; // the better of the grid on entry and a plane
    std::vector<CyclicShape> shapes;
};

struct ThreadOutcome {
    Candidate best;
    std::uint64_t moves = 0;
    bool drifted = false;
    std::uint64_t perfectKey = NoPerfectGrid; // when `best` cannot be beaten
};

// One search thread: optionally a search over cyclic grids first, then the
// tabu search over heat swaps on the score, then, once at the bound, on the
// evenness of the meetings.
class SearchThread {
public:
    SearchThread(const SearchPlan& plan, SharedSearch& shared, int index)
        : plan_(plan)
        , shared_(shared)
        , index_(index)
        , random_(index == 0 ? plan.seed : streamSeed(plan.seed, static_cast<std::uint64_t>(index)))
    {
    }

    ThreadOutcome run()
    {
        ThreadOutcome outcome;
        outcome.best = *plan_.startCandidate;
        publish(outcome.best.score, 0);
        // Thread 0 goes on from the grid it was given; the others try cyclic grids first where they fit.
        if (!plan_.shapes.empty() && (index_ > 0 || plan_.threads == 1))
            searchCyclicGrids(outcome);
        // Every grid tried has the entry's heat sizes: meetings against pairs
        // decide once whether repeats or misses are what swaps can remove.
        searchHeats(outcome, plan_.spreadMatters ? MeetingState::Focus::Misses : MeetingState::Focus::Repeats, false);
        if (plan_.spreadMatters && outcome.best.score <= plan_.bound && outcome.best.backToBack == 0 &&
            !isPerfect(outcome.best))
            searchHeats(outcome, MeetingState::Focus::Spread, true);
        if (isPerfect(outcome.best)) {
            outcome.perfectKey = keyNow();
            std::uint64_t lowest = shared_.perfectKey.load();
            while (outcome.perfectKey < lowest && !shared_.perfectKey.compare_exchange_weak(lowest, outcome.perfectKey)) {
            }
        }
        outcome.moves = moves_;
        publish(outcome.best.score, work_);
        return outcome;
    }

private:
    // The shapes in turn, each until the bound, a long stall or the share of
    // the limits for cyclic grids runs out; threads start at different shapes.
    void searchCyclicGrids(ThreadOutcome& outcome)
    {
        const double share = plan_.threads == 1 ? 0.25 : 0.75;
        const std::size_t shapes = plan_.shapes.size();
        const auto first = static_cast<std::size_t>(std::max(index_ - 1, 0));
        // Ordering a grid for rest costs work the moves do not count, and a
        // shape at the bound may come back at once: with rest a few rounds only.
        const std::size_t turns = plan_.options.rest ? RestShapeRounds * shapes : SIZE_MAX;
        for (std::size_t turn = 0; turn < turns && !limitReached(share); ++turn) {
            const CyclicShape& shape = plan_.shapes[(first + turn) % shapes];
            CyclicSearch cyclic(shape, random_);
            const std::uint64_t workBefore = baseWork_;
            const std::uint64_t stall = ShapeStallSteps * static_cast<std::uint64_t>(shape.baseHeats);
            while (cyclic.bestScore() > plan_.bound && cyclic.stepsSinceBest() < stall &&
                   !limitReached(share)) {
                if (!cyclic.step())
                    break;
                ++moves_;
                work_ = workBefore + cyclic.work();
                if (moves_ % 64 == 0)
                    publish(std::min(outcome.best.score, cyclic.bestScore()), work_);
            }
            baseWork_ = work_ = workBefore + cyclic.work();
            Candidate developed = orderedCandidateOf(plan_.params.peoples, usedCars(plan_.params),
                                                     cyclic.bestHeats(), plan_.options.rest);
            if (developed.beats(outcome.best))
                outcome.best = std::move(developed);
            if (outcome.best.score <= plan_.bound && outcome.best.backToBack == 0)
                break;
        }
    }

    bool isPerfect(const Candidate& candidate) const
    {
        return candidate.score <= plan_.bound && candidate.unevenness <= plan_.leastUnevenness &&
               candidate.backToBack == 0;
    }

    void searchHeats(ThreadOutcome& outcome, MeetingState::Focus focus, bool spreading)
    {
        MeetingState state(plan_.params.peoples, outcome.best.heats, focus, plan_.options.rest);
        TabuSearch search(state, random_);
        std::unique_ptr<HeatTable> scratch;
        if (plan_.options.checkEveryMove)
            scratch = std::make_unique<HeatTable>();
        const std::int64_t target = spreading
                                        ? plan_.bound * MeetingState::SpreadScale + plan_.leastUnevenness
                                        : plan_.bound;
        const std::uint64_t workBefore = baseWork_;
        while (search.bestObjective() > target && !limitReached(1.0)) {
            if (!search.step())
                break;
            ++moves_;
            work_ = workBefore + search.work();
            if (scratch && !agreesWithReference(plan_.params, state, *scratch)) {
                outcome.drifted = true;
                shared_.halt = true;
                break;
            }
            if (moves_ % 16 == 0)
                publish(std::min(outcome.best.score, search.bestScore()), work_);
        }
        baseWork_ = work_ = workBefore + search.work();
        if (search.steps() > 0) {
            Candidate found =
                candidateOf(plan_.params.peoples, state.heatsFromSlots(search.bestSlots()), plan_.options.rest);
            if (found.beats(outcome.best))
                outcome.best = std::move(found);
        }
    }

    // Whether the thread must end, or the current phase, given `share` of the limits.
    bool limitReached(double share) const
    {
        if (stopRequested(plan_.stop) || shared_.halt.load(std::memory_order_relaxed))
            return true;
        const std::uint64_t perfect = shared_.perfectKey.load(std::memory_order_relaxed);
        if (plan_.options.fixedWork ? perfect < keyNow() : perfect != NoPerfectGrid)
            return true;
        if (plan_.options.maxMoves != 0 &&
            static_cast<double>(moves_) >= share * static_cast<double>(plan_.options.maxMoves))
            return true;
        if (plan_.options.fixedWork)
            return static_cast<double>(work_) >= share * static_cast<double>(plan_.workBudget);
        return !(std::chrono::duration<double>(Clock::now() - plan_.start).count() < share * plan_.options.seconds);
    }

    std::uint64_t keyNow() const { return work_ * MaxThreads + static_cast<std::uint64_t>(index_); }

    void publish(std::int64_t bestScore, std::uint64_t work)
    {
        shared_.bestScores[static_cast<std::size_t>(index_)].store(bestScore, std::memory_order_relaxed);
        const double share = plan_.workBudget == 0 ? 1.0 : static_cast<double>(work) / static_cast<double>(plan_.workBudget);
        shared_.work[static_cast<std::size_t>(index_)].store(share, std::memory_order_relaxed);
    }

    const SearchPlan& plan_;
    SharedSearch& shared_;
    int index_;
    Random random_;
    std::uint64_t moves_ = 0;
    std::uint64_t work_ = 0;
    std::uint64_t baseWork_ = 0;
};

int threadCountFor(const ImproveOptions& options)
{
    if (options.threads > 0)
        return std::min(options.threads, MaxThreads);
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxThreads);
}

// Runs the threads of `plan` to their end, following them from this thread
// for the sink. A thread that cannot be started is left out (with none at
// all, the first search runs here); an exception in a thread ends them all
// and is rethrown here once every thread has been joined.
std::vector<ThreadOutcome> runSearches(const SearchPlan& plan, ProgressReporter& reporter)
{
    SharedSearch shared(plan.threads, plan.startCandidate->score);
    std::vector<ThreadOutcome> outcomes(static_cast<std::size_t>(plan.threads));
    std::vector<char> ran(static_cast<std::size_t>(plan.threads), 0);
    std::vector<std::exception_ptr> faults(static_cast<std::size_t>(plan.threads));
    std::atomic<int> running{0};
    const auto body = [&](int index) {
        try {
            SearchThread thread(plan, shared, index);
            outcomes[static_cast<std::size_t>(index)] = thread.run();
            ran[static_cast<std::size_t>(index)] = 1;
        } catch (...) {
            faults[static_cast<std::size_t>(index)] = std::current_exception();
            shared.halt = true;
        }
        running.fetch_sub(1);
    };
    // The grid as it came, before any thread can better it.
    reporter.maybeReport(Clock::now(), 0.0, plan.startCandidate->score);
    {
        std::vector<std::jthread> pool;
        pool.reserve(static_cast<std::size_t>(plan.threads));
        for (int i = 0; i < plan.threads; ++i) {
            running.fetch_add(1);
            try {
                pool.emplace_back(body, i);
            } catch (const std::system_error&) {
                running.fetch_sub(1);
                break;
            }
        }
        if (pool.empty()) {
            running.fetch_add(1);
            body(0); // no thread to be had: the search runs here
        }
        while (running.load() > 0) {
            std::this_thread::sleep_for(ProgressInterval / 2);
            if (stopRequested(plan.stop))
                shared.halt = true;
            std::int64_t best = plan.startCandidate->score;
            double share = 0;
            for (int i = 0; i < plan.threads; ++i) {
                best = std::min(best, shared.bestScores[static_cast<std::size_t>(i)].load(std::memory_order_relaxed));
                share = std::max(share, shared.work[static_cast<std::size_t>(i)].load(std::memory_order_relaxed));
            }
            if (!plan.options.fixedWork)
                share = std::chrono::duration<double>(Clock::now() - plan.start).count() / plan.options.seconds;
            try {
                reporter.maybeReport(Clock::now(), share, best);
            } catch (...) {
                shared.halt = true; // the threads end with the pool before this leaves
                throw;
            }
        }
    } // the pool joins every thread here
    for (const auto& fault : faults) {
        if (fault)
            std::rethrow_exception(fault);
    }
    std::vector<ThreadOutcome> finished;
    for (int i = 0; i < plan.threads; ++i) {
        if (ran[static_cast<std::size_t>(i)])
            finished.push_back(std::move(outcomes[static_cast<std::size_t>(i)]));
    }
    return finished;
}

} // namespace

ImproveOptions withSeedRule(ImproveOptions options)
{
    if (options.seed)
        options.fixedWork = true;
    return options;
}

std::int64_t scoreLowerBound(const GridParams& params)
{
    const std::int64_t cars = usedCars(params);
    const std::int64_t meetings = std::int64_t{usedHeats(params)} * cars * (cars - 1) / 2;
    return boundFor(meetings, pairsAmong(params.peoples));
}

ImproveResult improveGrid(const GridParams& params, HeatTable& grid, const ImproveOptions& options,
                          const std::atomic<bool>* stop, ProgressSink* progress)
{
    const Clock::time_point start = Clock::now();
    const auto elapsedSince = [start](Clock::time_point now) {
        return std::chrono::duration<double>(now - start).count();
    };
    ProgressReporter reporter(progress);

    ImproveResult result;
    result.startScore = fullScore(params, grid);
    result.bestScore = result.startScore;
    result.lowerBound = scoreLowerBound(params);
    if (!keepsSeatingRules(params, grid)) {
        result.failure = improveFailure(Failure::Kind::BrokenEntry);
        result.seconds = elapsedSince(Clock::now());
        return result;
    }

    // A grid with empty seats has fewer meetings than K full heats.
    const Candidate entry = candidateOf(params.peoples, heatMembers(params, grid));
    std::int64_t meetings = 0;
    for (const auto& heat : entry.heats)
        meetings += static_cast<std::int64_t>(heat.size()) * (static_cast<std::int64_t>(heat.size()) - 1) / 2;
    const std::int64_t pairs = pairsAmong(params.peoples);
    result.lowerBound = boundFor(meetings, pairs);
    const std::int64_t least = leastUnevenness(meetings, pairs);
    const auto isPerfect = [&](const Candidate& c) {
        return c.score <= result.lowerBound && c.unevenness <= least && c.backToBack == 0;
    };

    // With rest the search keeps the heats in a restful order from the start.
    Candidate best = options.rest ? orderedCandidateOf(params.peoples, usedCars(params), entry.heats, true) : entry;
    bool fromEntry = !options.rest;
    // A plane or another design is only of use when it fills every seat, as the grid on entry does.
    const bool seatsFull = meetings == std::int64_t{usedHeats(params)} * usedCars(params) * (usedCars(params) - 1) / 2;
    const std::uint64_t seed = options.seed ? *options.seed : freshSeed();
    if (options.constructions && seatsFull) {
        auto plane = planeHeatsFor(params.peoples, usedCars(params), usedHeats(params));
        if (!plane)
            plane = designHeatsFor(params.peoples, usedCars(params), usedHeats(params));
        if (!plane) {
            Random bending(streamSeed(seed, NearbyPlaneStream));
            plane = nearbyPlaneHeatsFor(params.peoples, usedCars(params), usedHeats(params), bending);
        }
        if (plane) {
            Candidate designed = orderedCandidateOf(params.peoples, usedCars(params), std::move(*plane), options.rest);
            if (designed.beats(best)) {
                best = std::move(designed);
                fromEntry = false;
            }
        }
    }

    if (!isPerfect(best)) {
        const SearchPlan plan{params,
                              options,
                              stop,
                              start,
                              seed,
                              threadCountFor(options),
                              static_cast<std::uint64_t>(std::max(0.0, options.seconds) * WorkPerSecond),
                              result.lowerBound,
                              least,
                              meetings > pairs,
                              &best,
                              options.constructions && seatsFull
                                  ? cyclicShapesFor(params.peoples, usedCars(params), usedHeats(params))
                                  : std::vector<CyclicShape>{}};
        std::vector<ThreadOutcome> outcomes = runSearches(plan, reporter);
        // The grid nothing can beat found with the least work; else the best,
        // among equals the lowest thread's: whatever the timing.
        const Candidate* winner = nullptr;
        std::uint64_t winnerKey = NoPerfectGrid;
        for (ThreadOutcome& outcome : outcomes) {
            result.moves += outcome.moves;
            if (outcome.drifted)
                result.failure = improveFailure(Failure::Kind::ScoreDrift);
            if (outcome.perfectKey < winnerKey) {
                winnerKey = outcome.perfectKey;
                winner = &outcome.best;
            } else if (winnerKey == NoPerfectGrid && outcome.best.beats(winner ? *winner : best)) {
                winner = &outcome.best;
            }
        }
        if (winner) {
            best = *winner;
            fromEntry = false;
        }
    }
    result.stopped = stopRequested(stop);

    if (!result.failure && !fromEntry) {
        if (seatBest(params, best.heats, best.score, grid))
            result.bestScore = best.score;
        else
            result.failure = improveFailure(Failure::Kind::FailedFinalCheck);
    }
    const Candidate& handedBack = result.failure || fromEntry ? entry : best;
    const MeetingState finalState(params.peoples, handedBack.heats, MeetingState::Focus::Repeats);
    result.fewestMeetings = finalState.fewestMeetings();
    result.mostMeetings = finalState.mostMeetings();
    result.reachedBound = result.bestScore <= result.lowerBound;
    result.backToBack = measureHeatOrder(params, grid).backToBack;
    result.twinPairs = twinPairs(params, grid);
    if (options.rest) {
        result.restImpossible = !restCanBeKept(params, grid);
        result.restGivenUp = result.backToBack > 0;
    }
    const Clock::time_point end = Clock::now();
    reporter.finish(options.seconds > 0 ? elapsedSince(end) / options.seconds : 1.0, result.bestScore,
                    result.stopped);
    result.seconds = elapsedSince(end);
    return result;
}

} // namespace tarvelon
