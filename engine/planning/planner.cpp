/*
 * Runs the jobs over a meeting by laying its heats out in a table, letting the search, ordering or
 * re-planning code work on that table, and reading the outcome back into a meeting. findBestGrid,
 * improve and replan start their answer as the meeting they were given and replace it only on
 * success, so an early return hands the old one back. These three share bestGrid_ as working space
 * and must not run at the same time on one planner; order and restChoices fill tables of their
 * own.
 */
#include "engine/planning/planner.h"

#include "engine/planning/seating.h"
#include "engine/search/parallel_search.h"
#include "engine/search/reference_search.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace tarvelon {

namespace {

// The meeting of `grid` with what `base` says about it besides its heats.
Meeting withHeatsOf(const Meeting& base, const GridParams& params, const HeatTable& grid, std::int32_t racedHeats)
{
    // Copying base first keeps its id, title, names, rules and lineup changes; only the counts,
    // the heats and the raced mark come from the grid.
    Meeting changed = base;
    const Meeting planned = meetingOfGrid(params, grid, racedHeats);
    changed.peoples = planned.peoples;
    changed.cars = planned.cars;
    changed.heats = planned.heats;
    changed.racedHeats = planned.racedHeats;
    return changed;
}

} // namespace

std::unique_ptr<HeatTable> tableOf(const Meeting& meeting)
{
    auto table = std::make_unique<HeatTable>();
    fillGrid(meeting, *table);
    return table;
}

MeetingPlanner::MeetingPlanner()
    : grid_(std::make_unique<HeatTable>())
    , bestGrid_(std::make_unique<HeatTable>())
    , parallelSearch_(std::make_unique<ParallelSearch>())
    , ids_(freshSeed())
{
}

// Defined here because the header only declares ParallelSearch, and unique_ptr needs the complete
// type to delete it.
MeetingPlanner::~MeetingPlanner() = default;

ImproveOptions MeetingPlanner::seeded(ImproveOptions options) const
{
    // A seed named in the options wins over the fixed one. withSeedRule comes last so that it sees
    // whichever seed was settled on.
    if (!options.seed && fixedSeed_)
        options.seed = *fixedSeed_;
    return withSeedRule(options);
}

std::string MeetingPlanner::newMeetingId()
{
    // Drawn in a statement of its own: the order in which call arguments are evaluated is
    // unspecified, so two draws inside one call could swap the halves of the id.
    const std::uint64_t high = ids_.next();
    return meetingIdOf(high, ids_.next());
}

Meeting MeetingPlanner::meetingOf(const GridParams& params, const HeatTable& grid, std::int32_t racedHeats)
{
    // The raced count is held to 0..usedHeats(params), so a caller's number cannot mark more heats
    // as raced than the grid uses.
    Meeting made = meetingOfGrid(params, grid, std::clamp(racedHeats, 0, usedHeats(params)));
    made.id = newMeetingId();
    return made;
}

std::optional<Failure> MeetingPlanner::checkRun(const GridParams& params, const Meeting* current)
{
    if (params.tries > 0)
        return std::nullopt;
    // The heatCount() > 0 test matters when params.heats is 0 as well: equal counts alone would
    // then let a meeting without heats pass as something to show.
    const bool sameCounts = current && current->heatCount() > 0 && current->peoples == params.peoples
                            && current->cars == params.cars && current->heatCount() == params.heats;
    if (sameCounts)
        return std::nullopt;
    return Failure{Failure::Kind::Refused, NoGridForTheseCounts};
}

Planned<SearchResult> MeetingPlanner::findBestGrid(const GridParams& params, ProgressSink& sink,
                                                   const std::atomic<bool>* stop, const SearchOptions& options,
                                                   const Meeting* current)
{
    Planned<SearchResult> planned{{}, current ? *current : Meeting{}};
    if (auto refusal = checkRun(params, current)) {
        planned.result.failure = std::move(refusal);
        return planned;
    }
    // checkRun has passed, so without tries there is a current meeting of the same counts, and
    // planned already holds it.
    if (params.tries <= 0)
        return planned;
    const std::uint64_t seed = fixedSeed_ ? *fixedSeed_ : freshSeed();
    // The fast scratch is sized from checked parameters; anything else keeps the old road.
    if (options.reference || checkParams(params)) {
        planned.result = searchByReference(params, seed, random_, *grid_, *bestGrid_, sink, stop);
    } else {
        // hardware_concurrency may return 0 when the number is unknown; the max below turns that
        // into one thread.
        const int threads =
            options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
        planned.result =
            parallelSearch_->run({params, seed, std::max(threads, 1)}, *grid_, *bestGrid_, sink, stop);
    }
    // A failed or fruitless run leaves the meeting as it was.
    if (planned.result.failure || planned.result.gridsMade <= 0)
        return planned;
    Meeting made = meetingOfGrid(params, *bestGrid_);
    if (current) {
        made.title = current->title;
        made.date = current->date;
        made.rules = current->rules;
        made.names = current->names;
        // Names go by participant number, so a smaller lineup drops them from the end. The size
        // test keeps resize from padding a shorter list with empty names.
        if (made.names.size() > static_cast<std::size_t>(params.peoples))
            made.names.resize(static_cast<std::size_t>(params.peoples));
        // Only trailing blanks go: {"A", "", "B", ""} becomes {"A", "", "B"}, since removing the
        // inner one would shift B to another participant.
        while (!made.names.empty() && made.names.back().empty())
            made.names.pop_back();
    }
    made.id = newMeetingId();
    planned.meeting = std::move(made);
    return planned;
}

Planned<ImproveResult> MeetingPlanner::improve(const Meeting& meeting, ImproveOptions options,
                                               const std::atomic<bool>* stop, ProgressSink* progress)
{
    Planned<ImproveResult> planned{{}, meeting};
    if (meeting.heatCount() == 0) {
        planned.result.failure = Failure{Failure::Kind::NoGrid, "Нет расстановки: улучшать нечего."};
        return planned;
    }
    const GridParams params = paramsOf(meeting);
    const std::int32_t raced = meeting.racedHeats;
    HeatTable& grid = *bestGrid_;
    fillGrid(meeting, grid);
    options = seeded(options);
    // A re-planned meeting keeps its raced heats and its uneven drives.
    const bool plain = raced == 0 && keepsSeatingRules(params, grid);
    ImproveResult& result = planned.result;
    // Both branches rework grid in place, and the measures below read it even after a failure,
    // when the meeting itself stays unchanged.
    result = plain ? improveGrid(params, grid, options, stop, progress)
                   : improveAfterFixedHeats(params, grid, raced, options, stop, progress);
    // With rest the grid comes in a restful order, which ordering keeps or betters.
    // Only the heats still to race, and the seam with the last raced one, can change.
    if (!result.failure && plain && keepsSeatingRules(params, grid))
        result.backToBack = orderHeats(params, grid).backToBack;
    else
        result.backToBack = measureHeatOrder(params, grid, raced).backToBack;
    // The two flags answer different questions: whether back-to-back drives remain, and whether
    // the heat sizes and drives per participant rule out avoiding them. With two such drives left
    // and restCanBeKept true, only restGivenUp is set.
    if (options.rest) {
        result.restGivenUp = result.backToBack > 0;
        result.restImpossible = !restCanBeKept(params, grid, raced);
    }
    if (!result.failure)
        planned.meeting = withHeatsOf(meeting, params, grid, raced);
    return planned;
}

std::optional<Planned<HeatOrderQuality>> MeetingPlanner::order(const Meeting& meeting)
{
    if (meeting.heatCount() == 0)
        return std::nullopt;
    const GridParams params = paramsOf(meeting);
    const std::unique_ptr<HeatTable> grid = tableOf(meeting);
    // Rearranges the table in place, so it has to finish before withHeatsOf reads the heats back.
    const HeatOrderQuality quality = orderAfterRacedHeats(params, *grid, meeting.racedHeats);
    return Planned<HeatOrderQuality>{quality, withHeatsOf(meeting, params, *grid, meeting.racedHeats)};
}

Planned<ReplanResult> MeetingPlanner::replan(const Meeting& meeting, const LineupChange& change,
                                             ReplanOptions options, const std::atomic<bool>* stop,
                                             ProgressSink* progress)
{
    Planned<ReplanResult> planned{{}, meeting};
    if (meeting.heatCount() == 0) {
        planned.result.failure = Failure{Failure::Kind::NoGrid, "Нет расстановки: изменять нечего."};
        return planned;
    }
    // With 5 heats raced, heatsRun = 4 is refused here and 5 goes on. A negative value is not
    // caught by this test and reaches replanGrid.
    if (change.heatsRun >= 0 && change.heatsRun < meeting.racedHeats) {
        planned.result.failure = refusal("Проведено уже " + std::to_string(meeting.racedHeats) +
                                         " заездов: их состав изменить нельзя.");
        return planned;
    }
    if (!options.seed && fixedSeed_)
        options.seed = *fixedSeed_;
    options = withSeedRule(options);
    // Those who left earlier do not come back with the next change.
    LineupChange whole = change;
    // Indexed by participant number, which is why the loops over it begin at 1. The search in
    // whole.leaving keeps a number already given in this change from being added again.
    const std::vector<bool> leftBefore = leaversOf(meeting);
    for (std::int32_t p = 1; p < static_cast<std::int32_t>(leftBefore.size()); ++p) {
        if (leftBefore[p] && std::find(whole.leaving.begin(), whole.leaving.end(), p) == whole.leaving.end())
            whole.leaving.push_back(p);
    }
    HeatTable& grid = *bestGrid_;
    fillGrid(meeting, grid);
    planned.result = replanGrid(paramsOf(meeting), grid, whole, options, stop, progress);
    if (planned.result.failure)
        return planned;
    // The counts come from the result's params, not the old meeting's, because the new lineup may
    // change them; heatsRun becomes the new raced count.
    Meeting changed = withHeatsOf(meeting, planned.result.params, grid, change.heatsRun);
    // The step is built from change rather than whole, so it records only what is new. If 3 had
    // left before and change.leaving is {7, 3, 5}, all within the old lineup, step.left ends as
    // {5, 7}.
    LineupStep step{change.heatsRun, {}, change.joining};
    for (const std::int32_t p : change.leaving) {
        if (p >= 1 && p < static_cast<std::int32_t>(leftBefore.size()) && !leftBefore[p])
            step.left.push_back(p);
    }
    std::sort(step.left.begin(), step.left.end());
    // When nobody new leaves and nobody joins, the heats are still replaced but no step is added.
    if (!step.left.empty() || step.joined > 0)
        changed.lineupChanges.push_back(std::move(step));
    planned.meeting = std::move(changed);
    return planned;
}

std::vector<RestChoice> MeetingPlanner::restChoices(const Meeting& meeting, ImproveOptions options,
                                                    const std::atomic<bool>* stop)
{
    if (meeting.heatCount() == 0)
        return {};
    const std::unique_ptr<HeatTable> grid = tableOf(meeting);
    // The namespace is spelled out because the member of the same name hides the free function
    // here.
    return tarvelon::restChoices(paramsOf(meeting), *grid, seeded(options), stop);
}

} // namespace tarvelon
