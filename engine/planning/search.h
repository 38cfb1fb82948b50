#pragma once

#include "engine/failure.h"
#include "engine/planning/grid.h"
#include "engine/planning/improve.h"
#include "engine/day/meeting.h"
#include "engine/progress.h"
#include "engine/planning/random.h"
#include "engine/planning/replan.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarvelon {

class ParallelSearch;

inline constexpr const char* InvalidFloatingPointOperation = "Invalid floating point operation";
// A run without tries only shows the best table again; this is its refusal when
// that table was made for other counts, or none was made yet.
inline constexpr const char* NoGridForTheseCounts = "Нет расстановки для этих чисел: задайте перебор не меньше 1.";

struct SearchResult {
    bool stopped = false;
    // The first fill gave up so often that the set counts as never completing;
    // the one grid made is built from shuffled orders instead (buildShuffledGrid).
    bool constructed = false;
    double gridsMade = 0.0;                // complete grids generated and scored
    std::optional<std::int64_t> bestScore; // of this run's winner; none when no grid was made
    std::optional<Failure> failure;        // the search ended early on this
};

struct SearchOptions {
    int threads = 0;        // worker threads of the fast search; 0 for every hardware thread
    bool reference = false; // the one-thread search with fillRandom and scoreGrid, drawing from Random(seed)
};

// Owns the runs of the program: the current and the best table, the
// parameters of the last run and the generator, for the life of the program,
// so that the best table of one run survives until the next and can be
// improved. The window and the command line both drive it.
class GridEngine {
public:
    GridEngine();
    ~GridEngine();
    GridEngine(const GridEngine&) = delete;
    GridEngine& operator=(const GridEngine&) = delete;

    // Tests plant markers in the tables and read them; callers never copy them.
    HeatTable& grid() { return *grid_; }
    const HeatTable& grid() const { return *grid_; }
    HeatTable& bestGrid() { return *bestGrid_; }
    const HeatTable& bestGrid() const { return *bestGrid_; }

    // The parameters of the last run that made a grid: `grid` and `bestGrid`
    // hold that grid, which keeps the seating rules. None before such a run;
    // a run without tries (it only shows the best table again) keeps it.
    const std::optional<GridParams>& lastRun() const { return lastRun_; }

    // Why a run of `params` cannot go ahead on the tables held now
    // (Failure::Kind::Refused), or nothing when it can: a run without tries
    // needs a best table made for the same N, M and K.
    std::optional<Failure> checkRun(const GridParams& params) const;

    // Every later run starts from this seed instead of a fresh one (tests, scripts).
    void useFixedSeed(std::uint64_t seed) { fixedSeed_ = seed; }

    // Generates ceil(T) random grids (none for T <= 0), keeps the first one of
    // the lowest score in bestGrid and finally copies it into grid. A run that
    // checkRun refuses hands back its refusal and changes nothing. `stop`
    // is honoured between grids and inside a fill; a stopped search still
    // hands back the best grid made so far. Parameters must pass checkParams.
    // A set whose first fill gives up neverCompletesAfter times, or gives up
    // grids worth NeverCompletesAfterSeats seats (about a second), gets one grid
    // built from shuffled orders instead (SearchResult::constructed); that is decided by
    // the seed alone, and any set whose grid takes less keeps its T tries.
    // The sink is only ever called from the calling thread. With a fixed
    // seed the fast search's result does not depend on the number of threads.
    SearchResult findBestGrid(const GridParams& params, ProgressSink& sink,
                              const std::atomic<bool>* stop = nullptr, const SearchOptions& options = {});

    // Lowers the score of the last run's grid by local search (improveGrid)
    // and makes the result the best table too, so that a run without tries
    // shows it again. A fixed seed, unless `options` name one, seeds it; with
    // a seed the run ends on a fixed amount of work instead of the clock, so
    // that it repeats on any machine. The sink shows the share of the time
    // (or work) used and the best score so far.
    ImproveResult improve(ImproveOptions options, const std::atomic<bool>* stop = nullptr,
                          ProgressSink* progress = nullptr);

    // Makes a grid made elsewhere (a report read back) the current and the
    // best table, as if a run with `params` had made it. Rows 1..fixedHeats
    // count as raced: improving leaves them as they are. The grid need not
    // keep the seating rules of a plain run (a re-planned meeting does not).
    void adoptGrid(const GridParams& params, const HeatTable& table, std::int32_t fixedHeats = 0);
    // Heats of the current grid that improving leaves alone.
    std::int32_t fixedHeats() const { return fixedHeats_; }

    // The meeting of the current grid with its names, title and lineup
    // changes; no heats before a run or an opened meeting. A run that makes
    // a grid and an adopted grid start a new meeting with an identity of its
    // own; improving, ordering, re-planning and results keep it.
    Meeting meeting() const;
    // Makes `meeting` the current one, grid and all, when checkMeeting lets
    // it; otherwise hands back why and changes nothing.
    std::optional<Failure> adoptMeeting(const Meeting& meeting);
    // The names and title the next meetings carry too (a run keeps them).
    void setNames(std::vector<std::string> names) { names_ = std::move(names); }
    void setTitle(std::string title) { title_ = std::move(title); }
    // The day of the meetings made from now on ("YYYY-MM-DD"); the engine keeps no clock.
    void setDate(std::string date) { date_ = std::move(date); }
    // Names of participants 1.., past N too, so that they come back when N grows.
    const std::vector<std::string>& names() const { return names_; }
    const std::string& title() const { return title_; }
    // Marks heats 1..h of the current grid as raced (a report says nothing of it).
    void setRacedHeats(std::int32_t heats);
    // Stores or corrects a heat's result (storeResult); refused, nothing changes.
    std::optional<Failure> storeResult(std::int32_t heat, const HeatResult& result);
    void setRules(StandingsRules rules) { rules_ = std::move(rules); }

    // Plans the heats after the raced ones anew for a changed lineup
    // (replanGrid) and makes the whole meeting the current and best table.
    // A fixed seed, unless `options` name one, seeds it. Whoever left at an
    // earlier change stays away; fewer heats run than are raced is refused.
    // The change is recorded in the meeting's lineup changes.
    ReplanResult replan(const LineupChange& change, ReplanOptions options, const std::atomic<bool>* stop = nullptr,
                        ProgressSink* progress = nullptr);

private:
    SearchResult findBestGridByReference(const GridParams& params, std::uint64_t seed, ProgressSink& sink,
                                         const std::atomic<bool>* stop);
    void rememberRun(const GridParams& params, const SearchResult& result);
    std::string newMeetingId();

    std::unique_ptr<HeatTable> grid_;
    std::unique_ptr<HeatTable> bestGrid_;
    std::optional<GridParams> lastRun_;
    std::int32_t fixedHeats_ = 0;
    std::vector<std::string> names_;
    std::string title_;
    std::string date_;
    std::vector<LineupStep> lineupChanges_;
    std::vector<std::optional<HeatResult>> results_;
    StandingsRules rules_;
    std::string meetingId_;
    std::unique_ptr<ParallelSearch> parallelSearch_;
    Random random_;
    // The identities of new meetings: never the runs' generator, so that a
    // seed makes the same grid as ever, and two runs of one seed still make
    // two meetings.
    Random ids_;
    std::optional<std::uint64_t> fixedSeed_;
};

// The progress value after `made` of `tries` grids: made * 1000 / tries in
// extended precision, rounded half to even; none when it does not fit 64 bits.
std::optional<std::int64_t> progressValue(double made, double tries);

} // namespace tarvelon
