/*
 * Improves a seating grid by a tabu search over who shares a heat with whom, leaving cars aside
 * until the end. improveGrid checks the grid, turns it into member lists and lets the search
 * change a MeetingState until the bound, a stop request, the time or the move limit ends the loop.
 * seatBest then gives cars to the best heats found. The caller's grid is written only after the
 * new table has passed the seating rules and scored what the search claimed, so a failure leaves
 * it as it was.
 */
#include "engine/improve.h"

#include "engine/improve/car_assignment.h"
#include "engine/improve/meeting_state.h"
#include "engine/improve/tabu_search.h"
#include "engine/random.h"
#include "engine/score.h"
#include "engine/seating.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace tarvelon {

namespace {

using Clock = std::chrono::steady_clock;

// Cell reads beyond which the pair-by-pair reference score would hold up the
// return for long; past it the final check recounts meetings heat by heat.
constexpr double ReferenceScoreReads = 5e7;
// Allows at most 25 reports a second; the closing report from finish() is not held back by it.
constexpr auto ProgressInterval = std::chrono::milliseconds(40);

// At best each meeting is a pair's first.
std::int64_t boundFor(std::int64_t meetings, std::int64_t pairs)
{
    // With 12 meetings among 10 pairs, all 10 pairs can meet and two meetings are repeats: 12 + 5
    // * 10 - 6 * 10 = 2.
    return scoreFromMeetings(meetings, pairs, std::min(pairs, meetings));
}

// Whatever went wrong, the user learns the same: the grid is as it was.
Failure improveFailure(Failure::Kind kind)
{
    return Failure{kind, "Расстановку не удалось улучшить: она осталась прежней."};
}

// The same score as scoreGrid, from meeting counts built heat by heat.
std::int64_t recountScore(const GridParams& params, const HeatTable& grid)
{
    const std::int32_t peoples = params.peoples;
    if (peoples < 2)
        return 0;
    const auto n = static_cast<std::size_t>(peoples);
    std::vector<int> meetings(n * n, 0);
    // Holds the last heat each participant was counted in, so a number that appears twice in one
    // heat counts once. Heats start at 1, which leaves 0 for "not yet".
    std::vector<int> lastHeat(n + 1, 0);
    std::vector<int> present;
    for (int h = 1; h <= usedHeats(params); ++h) {
        present.clear();
        for (int c = 1; c <= usedCars(params); ++c) {
            const std::int32_t p = grid.at(h, c);
            if (p >= 1 && p <= peoples && lastHeat[p] != h) {
                lastHeat[p] = h;
                present.push_back(p - 1);
            }
        }
        for (std::size_t i = 0; i < present.size(); ++i) {
            for (std::size_t j = i + 1; j < present.size(); ++j) {
                // Members come in car order, so a pair may turn up either way round; filling both
                // cells lets the sum below read just the half with p < q.
                ++meetings[present[i] * n + present[j]];
                ++meetings[present[j] * n + present[i]];
            }
        }
    }
    std::int64_t score = 0;
    for (std::size_t p = 0; p < n; ++p) {
        for (std::size_t q = p + 1; q < n; ++q)
            score += MeetingState::pairCost(meetings[p * n + q]);
    }
    return score;
}

std::int64_t fullScore(const GridParams& params, const HeatTable& grid)
{
    // Multiplied as double, so large parameters cannot overflow. For 100 participants, 50 heats
    // and 20 cars this is 4950 * 50 * 2 * 20 = 9.9 million reads, and the reference score is used.
    const double reads = static_cast<double>(pairsAmong(params.peoples)) * usedHeats(params) * 2.0 * usedCars(params);
    return reads <= ReferenceScoreReads ? scoreGrid(params, grid) : recountScore(params, grid);
}

// The participants of each heat, counted from 0, in car order.
std::vector<std::vector<int>> heatMembers(const GridParams& params, const HeatTable& grid)
{
    std::vector<std::vector<int>> heats(static_cast<std::size_t>(usedHeats(params)));
    for (int h = 1; h <= usedHeats(params); ++h) {
        for (int c = 1; c <= usedCars(params); ++c) {
            // An empty seat is skipped, so a heat's list can be shorter than the number of cars.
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
        // Members take the first cars in list order, since the score depends on who shares a heat
        // and not on the car. Writing 0 to the remaining seats keeps earlier contents of the
        // scratch table out of the count.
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

// Tells the sink the share of the time used and the best score, every so often.
class ProgressReporter {
public:
    ProgressReporter(ProgressSink* progress, Clock::time_point start, double seconds)
        : progress_(progress)
        , start_(start)
        , seconds_(seconds)
    {
    }

    void maybeReport(Clock::time_point now, std::int64_t bestScore)
    {
        // The first call reports at once; lastReport_ means nothing until reported_ is set.
        if (!progress_ || (reported_ && now - lastReport_ < ProgressInterval))
            return;
        reported_ = true;
        lastReport_ = now;
        report(positionAt(now), bestScore);
    }

    void finish(Clock::time_point now, std::int64_t bestScore, bool stopped)
    {
        // A run that ends by itself shows a full bar even if it reached the bound early, while a
        // stopped one keeps its true share of the time.
        if (progress_)
            report(stopped ? positionAt(now) : 1000, bestScore);
    }

private:
    std::int32_t positionAt(Clock::time_point now) const
    {
        // Written as a negation so that a NaN limit, like zero or a negative one, counts as used
        // up instead of reaching the division.
        if (!(seconds_ > 0))
            return 1000;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        // 2.5 s of a 10 s limit give 250. Clamping before the cast keeps the value within the
        // integer's range.
        return static_cast<std::int32_t>(std::clamp(std::nearbyint(elapsed / seconds_ * 1000.0), 0.0, 1000.0));
    }

    void report(std::int32_t position, std::int64_t bestScore)
    {
        progress_->setBestScore(bestScore);
        progress_->setPosition(position);
    }

    ProgressSink* progress_;
    Clock::time_point start_;
    double seconds_;
    Clock::time_point lastReport_{};
    bool reported_ = false;
};

} // namespace

std::int64_t scoreLowerBound(const GridParams& params)
{
    const std::int64_t cars = usedCars(params);
    // 10 heats of 4 cars hold 10 * 4 * 3 / 2 = 60 meetings; this assumes that every seat is taken.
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
    ProgressReporter reporter(progress, start, options.seconds);

    ImproveResult result;
    result.startScore = fullScore(params, grid);
    result.bestScore = result.startScore;
    result.lowerBound = scoreLowerBound(params);
    // This comes before heatMembers because the numbers taken from the grid serve as participant
    // indexes from there on. The scores and the bound are already set, so a refused grid still
    // returns them.
    if (!keepsSeatingRules(params, grid)) {
        result.failure = improveFailure(Failure::Kind::BrokenEntry);
        result.seconds = elapsedSince(Clock::now());
        return result;
    }

    const std::vector<std::vector<int>> startHeats = heatMembers(params, grid);
    // A grid with empty seats has fewer meetings than K full heats.
    std::int64_t meetings = 0;
    // Heats of 4 and 3 members hold 6 + 3 = 9 meetings, where two full heats of 4 would hold 12.
    for (const auto& heat : startHeats)
        meetings += static_cast<std::int64_t>(heat.size()) * (static_cast<std::int64_t>(heat.size()) - 1) / 2;
    result.lowerBound = boundFor(meetings, pairsAmong(params.peoples));

    Random random(options.seed != 0 ? options.seed : freshSeed());
    const std::int64_t pairs = pairsAmong(params.peoples);
    // With no more meetings than pairs, the bound is met when no pair repeats; with more, it is
    // met when no pair is left out. The focus names the flaw that stands between the score and the
    // bound.
    const auto focus = meetings <= pairs ? MeetingState::Focus::Repeats : MeetingState::Focus::Misses;
    MeetingState state(params.peoples, startHeats, focus);
    TabuSearch search(state, random);
    std::unique_ptr<HeatTable> scratch;
    if (options.checkEveryMove)
        scratch = std::make_unique<HeatTable>();

    for (;;) {
        // Tested ahead of the stop request and the clock, so a grid that already sits on the bound
        // counts as having reached it even with a time limit of 0.
        if (search.bestScore() <= result.lowerBound) {
            result.reachedBound = true;
            break;
        }
        if (stopRequested(stop)) {
            result.stopped = true;
            break;
        }
        const Clock::time_point now = Clock::now();
        // The negated comparison also ends the run at once when the limit is NaN.
        if (!(elapsedSince(now) < options.seconds))
            break;
        reporter.maybeReport(now, search.bestScore());
        if (options.maxMoves != 0 && search.steps() >= options.maxMoves)
            break;
        if (!search.step())
            break; // no two heats can exchange anybody
        if (scratch && !agreesWithReference(params, state, *scratch)) {
            result.failure = improveFailure(Failure::Kind::ScoreDrift);
            break;
        }
    }
    result.moves = search.steps();

    // An equal score is no reason to rewrite the grid, so the caller then keeps the very seating
    // it passed in.
    if (!result.failure && search.bestScore() < result.startScore) {
        if (seatBest(params, state.heatsFromSlots(search.bestSlots()), search.bestScore(), grid))
            result.bestScore = search.bestScore();
        else
            result.failure = improveFailure(Failure::Kind::FailedFinalCheck);
    }
    // The loop set this flag from the search's score, but after a failure the caller still holds
    // the starting grid, so the flag is judged again by that grid's score.
    if (result.failure)
        result.reachedBound = result.bestScore <= result.lowerBound;
    // Read after the final check, so the reported seconds include the seating of the cars.
    const Clock::time_point end = Clock::now();
    reporter.finish(end, result.bestScore, result.stopped);
    result.seconds = elapsedSince(end);
    return result;
}

} // namespace tarvelon
