#pragma once

#include "engine/day/meeting.h"
#include "engine/failure.h"
#include "engine/planning/grid.h"
#include "engine/planning/improve.h"
#include "engine/planning/order.h"
#include "engine/planning/random.h"
#include "engine/planning/replan.h"
#include "engine/planning/restchoices.h"
#include "engine/planning/search.h"
#include "engine/progress.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelon {

class ParallelSearch;

// The meeting's heats in rows 1..K of a table of their own, for what reads grids.
std::unique_ptr<HeatTable> tableOf(const Meeting& meeting);

// What a job found and the meeting it hands back: the one it was given when
// it changed nothing (a refusal, a failure, a run that made no grid).
template <typename Result>
struct Planned {
    Result result;
    Meeting meeting;
};

// The jobs over a meeting: each takes the meeting as it stands and hands
// back a new one, so that whoever holds the meeting decides what to keep.
// The planner keeps only what outlives one job: the generator, a fixed seed,
// the search threads' tables and the generator of meetings' identities.
class MeetingPlanner {
public:
    MeetingPlanner();
    ~MeetingPlanner();
    MeetingPlanner(const MeetingPlanner&) = delete;
    MeetingPlanner& operator=(const MeetingPlanner&) = delete;

    // Every later job starts from this seed instead of a fresh one (tests, scripts).
    void useFixedSeed(std::uint64_t seed) { fixedSeed_ = seed; }

    // Why a run of `params` cannot go ahead (Failure::Kind::Refused), or
    // nothing when it can: a run without tries only shows `current` again,
    // so it needs a current meeting of the same N, M and K.
    static std::optional<Failure> checkRun(const GridParams& params, const Meeting* current);

    // Generates ceil(T) random grids and hands back a new meeting of the
    // first one of the lowest score, with an identity of its own and the
    // title, date, names and rules of `current`, if any. A run without tries
    // hands back `current` as it is; so does a refused or failed run, or one
    // stopped before its first grid. The sink is only ever called from the
    // calling thread; with a fixed seed the result does not depend on the
    // number of threads. Parameters must pass checkParams.
    Planned<SearchResult> findBestGrid(const GridParams& params, ProgressSink& sink,
                                       const std::atomic<bool>* stop = nullptr, const SearchOptions& options = {},
                                       const Meeting* current = nullptr);

    // A new meeting of a grid made elsewhere (a report read back, a rest
    // choice), with an identity of its own; rows 1..racedHeats count as raced.
    Meeting meetingOf(const GridParams& params, const HeatTable& grid, std::int32_t racedHeats = 0);

    // Lowers the score of the meeting's heats after its raced ones by local
    // search. A fixed seed, unless `options` name one, seeds it; with a seed
    // the run ends on a fixed amount of work instead of the clock.
    Planned<ImproveResult> improve(const Meeting& meeting, ImproveOptions options,
                                   const std::atomic<bool>* stop = nullptr, ProgressSink* progress = nullptr);

    // The heats after the raced ones, and before any short heats at the end,
    // in the order with the fewest drives in a row, then the short heats
    // among themselves; none for a meeting without heats.
    static std::optional<Planned<HeatOrderQuality>> order(const Meeting& meeting);

    // Plans the heats after the raced ones anew for a changed lineup
    // (replanGrid); the change joins the meeting's lineup changes. Whoever
    // left at an earlier change stays away; fewer heats run than are raced
    // is refused. A fixed seed, unless `options` name one, seeds it.
    Planned<ReplanResult> replan(const Meeting& meeting, const LineupChange& change, ReplanOptions options,
                                 const std::atomic<bool>* stop = nullptr, ProgressSink* progress = nullptr);

    // The ends of the trade-off between rest and the rest of the score from
    // the meeting's heats (restChoices).
    std::vector<RestChoice> restChoices(const Meeting& meeting, ImproveOptions options,
                                        const std::atomic<bool>* stop = nullptr);

private:
    ImproveOptions seeded(ImproveOptions options) const;
    std::string newMeetingId();

    std::unique_ptr<HeatTable> grid_;
    std::unique_ptr<HeatTable> bestGrid_;
    std::unique_ptr<ParallelSearch> parallelSearch_;
    Random random_;
    // The identities of new meetings: never the runs' generator, so that a
    // seed makes the same grid as ever, and two runs of one seed still make
    // two meetings.
    Random ids_;
    std::optional<std::uint64_t> fixedSeed_;
};

} // namespace tarvelon
