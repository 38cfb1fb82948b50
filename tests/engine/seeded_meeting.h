#pragma once

#include "engine/day/meeting.h"
#include "engine/planning/grid.h"
#include "engine/planning/planner.h"
#include "engine/planning/search.h"
#include "engine/progress.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace tarvelon::testing {

// The meeting of one run of `tries` grids from a fixed seed on one thread,
// by a planner that keeps that seed for the jobs that follow.
inline Meeting meetingAfterSeededRun(MeetingPlanner& planner, int peoples, int cars, int heats, std::uint64_t seed,
                                     double tries)
{
    planner.useFixedSeed(seed);
    NullProgress progress;
    SearchOptions options;
    options.threads = 1;
    return planner.findBestGrid(makeParams(peoples, cars, heats, tries), progress, nullptr, options).meeting;
}

// One meeting followed through the planner's jobs as the window follows it:
// each job takes the meeting as it stands and what it hands back is kept.
// Its heats are at hand as a table for the checks that read grids.
class FollowedMeeting {
public:
    FollowedMeeting(const FollowedMeeting&) = delete;
    FollowedMeeting& operator=(const FollowedMeeting&) = delete;

    // After one seeded run (meetingAfterSeededRun): the same grid on any machine.
    static std::unique_ptr<FollowedMeeting> afterSeededRun(int peoples, int cars, int heats, std::uint64_t seed,
                                                           double tries)
    {
        std::unique_ptr<FollowedMeeting> followed(new FollowedMeeting);
        followed->params_ = makeParams(peoples, cars, heats, tries);
        followed->take(meetingAfterSeededRun(followed->planner_, peoples, cars, heats, seed, tries));
        return followed;
    }

    // Of a grid made elsewhere, nothing of it raced.
    static std::unique_ptr<FollowedMeeting> ofGrid(const GridParams& params, const HeatTable& grid)
    {
        std::unique_ptr<FollowedMeeting> followed(new FollowedMeeting);
        followed->params_ = params;
        followed->take(followed->planner_.meetingOf(params, grid));
        return followed;
    }

    const Meeting& meeting() const { return meeting_; }
    const HeatTable& grid() const { return *grid_; }
    // The counts of the job that made the heats: the run's, then a re-plan's.
    const GridParams& params() const { return params_; }

    ReplanResult replan(const LineupChange& change, ReplanOptions options, const std::atomic<bool>* stop = nullptr,
                        ProgressSink* progress = nullptr)
    {
        Planned<ReplanResult> planned = planner_.replan(meeting_, change, options, stop, progress);
        if (!planned.result.failure)
            params_ = planned.result.params;
        take(std::move(planned.meeting));
        return planned.result;
    }

    ImproveResult improve(ImproveOptions options)
    {
        Planned<ImproveResult> planned = planner_.improve(meeting_, options);
        take(std::move(planned.meeting));
        return planned.result;
    }

    std::optional<HeatOrderQuality> order()
    {
        auto planned = MeetingPlanner::order(meeting_);
        if (!planned)
            return std::nullopt;
        take(std::move(planned->meeting));
        return planned->result;
    }

private:
    FollowedMeeting() = default;

    void take(Meeting meeting)
    {
        meeting_ = std::move(meeting);
        grid_ = tableOf(meeting_);
    }

    MeetingPlanner planner_;
    Meeting meeting_;
    GridParams params_;
    std::unique_ptr<HeatTable> grid_;
};

} // namespace tarvelon::testing
