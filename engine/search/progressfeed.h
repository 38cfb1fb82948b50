#pragma once

#include "engine/progress.h"

#include <cstdint>

namespace tarvelon {

// Moves a ProgressSink as a search that makes its grids one at a time would:
// the value after each grid, sent only when it differs from what the sink
// shows. Grid counts may arrive in jumps (a parallel search reports every so
// often); every change in between is still sent, in order, so the sink sees
// the same sequence either way.
class ProgressFeed {
public:
    // The progress value of the first grid must fit 64 bits.
    ProgressFeed(ProgressSink& sink, double tries);

    // Brings the sink up to `made` grids; counts never go back.
    void advanceTo(std::uint64_t made);

private:
    std::int64_t valueAfter(std::uint64_t made) const;
    void show(std::int64_t value);

    ProgressSink& sink_;
    double tries_;
    std::uint64_t made_ = 0;
    std::int64_t value_ = 0;
};

} // namespace tarvelon
