#include "engine/planning/search.h"

#include "engine/planning/order.h"
#include "engine/planning/score.h"
#include "engine/planning/seating.h"
#include "engine/search/fill.h"
#include "engine/search/parallel_search.h"
#include "engine/search/reference_search.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

namespace tarvelon {

GridEngine::GridEngine()
    : grid_(std::make_unique<HeatTable>())
    , bestGrid_(std::make_unique<HeatTable>())
    , parallelSearch_(std::make_unique<ParallelSearch>())
    , ids_(freshSeed())
{
}

std::string GridEngine::newMeetingId()
{
    const std::uint64_t high = ids_.next();
    return meetingIdOf(high, ids_.next());
}

GridEngine::~GridEngine() = default;

std::optional<std::int64_t> progressValue(double made, double tries)
{
    const long double value = std::nearbyint(static_cast<long double>(made) * 1000.0L / tries);
    // 2^63 is exact in long double; anything at or past it does not fit.
    constexpr long double Limit = 9223372036854775808.0L;
    if (!(value < Limit && value >= -Limit))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

SearchResult GridEngine::findBestGrid(const GridParams& params, ProgressSink& sink,
                                      const std::atomic<bool>* stop, const SearchOptions& options)
{
    SearchResult result;
    if (auto refusal = checkRun(params)) {
        result.failure = std::move(refusal);
        return result;
    }
    const std::uint64_t seed = fixedSeed_ ? *fixedSeed_ : freshSeed();
    // The fast scratch is sized from checked parameters; anything else keeps the old road.
    if (options.reference || checkParams(params)) {
        result = findBestGridByReference(params, seed, sink, stop);
    } else {
        const int threads =
            options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
        result = parallelSearch_->run({params, seed, std::max(threads, 1)}, *grid_, *bestGrid_, sink, stop);
    }
    rememberRun(params, result);
    return result;
}

std::optional<Failure> GridEngine::checkRun(const GridParams& params) const
{
    if (params.tries > 0)
        return std::nullopt;
    const bool sameCounts = lastRun_ && lastRun_->peoples == params.peoples && lastRun_->cars == params.cars
                            && lastRun_->heats == params.heats;
    if (sameCounts)
        return std::nullopt;
    return Failure{Failure::Kind::Refused, NoGridForTheseCounts};
}

void GridEngine::rememberRun(const GridParams& params, const SearchResult& result)
{
    // A failed or fruitless run leaves the best table as it was, and so what it belongs to.
    if (!result.failure && result.gridsMade > 0) {
        lastRun_ = params;
        fixedHeats_ = 0;
        lineupChanges_.clear();
        results_.clear();
        meetingId_ = newMeetingId();
    }
}

ImproveResult GridEngine::improve(ImproveOptions options, const std::atomic<bool>* stop, ProgressSink* progress)
{
    if (!lastRun_) {
        ImproveResult result;
        result.failure = Failure{Failure::Kind::NoGrid, "Нет расстановки: улучшать нечего."};
        return result;
    }
    const GridParams& params = *lastRun_;
    if (!options.seed && fixedSeed_)
        options.seed = *fixedSeed_;
    options = withSeedRule(options);
    // The best table is the last run's grid even when a later run failed midway through `grid`.
    // A re-planned meeting keeps its raced heats and its uneven drives.
    ImproveResult result = fixedHeats_ > 0 || !keepsSeatingRules(params, *bestGrid_)
                               ? improveAfterFixedHeats(params, *bestGrid_, fixedHeats_, options, stop, progress)
                               : improveGrid(params, *bestGrid_, options, stop, progress);
    // A re-planned meeting keeps its heats in the order the re-planning gave them.
    // With rest the grid comes in a restful order, which ordering keeps or betters.
    // Only the heats still to race, and the seam with the last raced one, can change.
    if (!result.failure && fixedHeats_ == 0 && keepsSeatingRules(params, *bestGrid_))
        result.backToBack = orderHeats(params, *bestGrid_).backToBack;
    else
        result.backToBack = measureHeatOrder(params, *bestGrid_, fixedHeats_).backToBack;
    if (options.rest) {
        result.restGivenUp = result.backToBack > 0;
        result.restImpossible = !restCanBeKept(params, *bestGrid_, fixedHeats_);
    }
    grid_->copyFrom(*bestGrid_, usedHeats(params), usedCars(params));
    return result;
}

void GridEngine::adoptGrid(const GridParams& params, const HeatTable& table, std::int32_t fixedHeats)
{
    bestGrid_->copyFrom(table, usedHeats(params), usedCars(params));
    grid_->copyFrom(table, usedHeats(params), usedCars(params));
    lastRun_ = params;
    fixedHeats_ = std::clamp(fixedHeats, 0, usedHeats(params));
    lineupChanges_.clear();
    results_.clear();
    meetingId_ = newMeetingId();
}

Meeting GridEngine::meeting() const
{
    Meeting current;
    if (lastRun_)
        current = meetingOfGrid(*lastRun_, *grid_, fixedHeats_);
    current.names = names_;
    if (lastRun_ && current.names.size() > static_cast<std::size_t>(lastRun_->peoples))
        current.names.resize(static_cast<std::size_t>(lastRun_->peoples));
    while (!current.names.empty() && current.names.back().empty())
        current.names.pop_back();
    current.title = title_;
    current.date = date_;
    current.lineupChanges = lineupChanges_;
    current.results = results_;
    current.rules = rules_;
    if (lastRun_)
        current.id = meetingId_;
    return current;
}

std::optional<Failure> GridEngine::adoptMeeting(const Meeting& meeting)
{
    if (auto failure = checkMeeting(meeting))
        return failure;
    const GridParams params = paramsOf(meeting);
    fillGrid(meeting, *bestGrid_);
    fillGrid(meeting, *grid_);
    lastRun_ = params;
    fixedHeats_ = meeting.racedHeats;
    names_ = meeting.names;
    title_ = meeting.title;
    date_ = meeting.date;
    lineupChanges_ = meeting.lineupChanges;
    results_ = meeting.results;
    rules_ = meeting.rules;
    meetingId_ = meeting.id;
    return std::nullopt;
}

std::optional<Failure> GridEngine::storeResult(std::int32_t heat, const HeatResult& result)
{
    if (!lastRun_)
        return Failure{Failure::Kind::NoGrid, "Нет встречи: результат записать некуда."};
    Meeting current = meeting();
    if (auto failure = tarvelon::storeResult(current, heat, result))
        return failure;
    results_ = std::move(current.results);
    fixedHeats_ = current.racedHeats;
    return std::nullopt;
}

void GridEngine::setRacedHeats(std::int32_t heats)
{
    // A heat with a result stays raced.
    if (lastRun_)
        fixedHeats_ = std::clamp(heats, static_cast<std::int32_t>(results_.size()), usedHeats(*lastRun_));
}

ReplanResult GridEngine::replan(const LineupChange& change, ReplanOptions options, const std::atomic<bool>* stop,
                                ProgressSink* progress)
{
    if (!lastRun_) {
        ReplanResult result;
        result.failure = Failure{Failure::Kind::NoGrid, "Нет расстановки: изменять нечего."};
        return result;
    }
    if (change.heatsRun >= 0 && change.heatsRun < fixedHeats_) {
        ReplanResult result;
        result.failure = refusal("Проведено уже " + std::to_string(fixedHeats_) +
                                 " заездов: их состав изменить нельзя.");
        return result;
    }
    if (!options.seed && fixedSeed_)
        options.seed = *fixedSeed_;
    options = withSeedRule(options);
    // Those who left earlier do not come back with the next change.
    LineupChange whole = change;
    const std::vector<bool> leftBefore = leaversOf(meeting());
    for (std::int32_t p = 1; p < static_cast<std::int32_t>(leftBefore.size()); ++p) {
        if (leftBefore[p] && std::find(whole.leaving.begin(), whole.leaving.end(), p) == whole.leaving.end())
            whole.leaving.push_back(p);
    }
    ReplanResult result = replanGrid(*lastRun_, *bestGrid_, whole, options, stop, progress);
    if (!result.failure) {
        lastRun_ = result.params;
        fixedHeats_ = change.heatsRun;
        LineupStep step{change.heatsRun, {}, change.joining};
        for (const std::int32_t p : change.leaving) {
            if (p >= 1 && p < static_cast<std::int32_t>(leftBefore.size()) && !leftBefore[p])
                step.left.push_back(p);
        }
        std::sort(step.left.begin(), step.left.end());
        if (!step.left.empty() || step.joined > 0)
            lineupChanges_.push_back(std::move(step));
    }
    grid_->copyFrom(*bestGrid_, usedHeats(*lastRun_), usedCars(*lastRun_));
    return result;
}

SearchResult GridEngine::findBestGridByReference(const GridParams& params, std::uint64_t seed, ProgressSink& sink,
                                                 const std::atomic<bool>* stop)
{
    return searchByReference(params, seed, random_, *grid_, *bestGrid_, sink, stop);
}

} // namespace tarvelon
