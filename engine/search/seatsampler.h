#pragma once

#include "engine/planning/grid.h"
#include "engine/planning/random.h"
#include "engine/search/bits.h"
#include "engine/search/seatplan.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvelon {

namespace detail {

struct SeatScratch;

// Makes one complete grid, or returns false when stopped; counts the grids given up.
using SeatFillFunction = bool (*)(const SeatSamplerPlan&, SeatScratch&, HeatTable&, Random&,
                                  const std::atomic<bool>*, std::uint64_t& giveUps);

} // namespace detail

// The same distribution of grids as fillRandom, fresh starts included, without
// any rejected draw: each seat either gives up with the chance the reference's
// draws would, or lands uniformly on one of its acceptable cells, counted and
// picked from a bit set of the cells that are free, outside the participant's
// heats and in cars still below the cap.
//
// Small grids are drawn two at a time, seat by seat in turn from the same
// generator, which keeps the processor busy while either one waits on its
// last pick; a call hands back whichever is complete first and keeps the
// other for the next call. The grids still come out independent and alike:
// a grid's content does not depend on how long it took. With the same
// generator state and the same grids in progress, both kinds of bit
// instructions make the same grids.
// Parameters must pass checkParams. The plan must outlive the fill.
class SeatSamplerFill {
public:
    explicit SeatSamplerFill(const SeatSamplerPlan& plan, BitInstructions wanted = BitInstructions::Processor);
    ~SeatSamplerFill();
    SeatSamplerFill(const SeatSamplerFill&) = delete;
    SeatSamplerFill& operator=(const SeatSamplerFill&) = delete;

    // As fillRandom: false when `stop` was raised before a grid was complete,
    // or when the grids in progress were given up `giveUpLimit` times or
    // their seats placed before giving up reached `seatLimit` (0: no limit;
    // checked every so often, so a few more may go). The limits draw
    // nothing: a call that completes makes the same grid with or without them.
    bool fill(HeatTable& grid, Random& random, const std::atomic<bool>* stop = nullptr,
              std::uint64_t* freshStarts = nullptr, std::uint64_t giveUpLimit = 0, std::uint64_t seatLimit = 0);

    // The seats placed in grids given up during the last call: the work it spent in vain.
    std::uint64_t seatsGivenUp() const { return seatsGivenUp_; }

    // Drops the grids in progress, so that what follows depends on the generator alone.
    void restart();

    BitInstructions instructions() const { return instructions_; }

private:
    const SeatSamplerPlan& plan_;
    std::unique_ptr<detail::SeatScratch> scratch_;
    BitInstructions instructions_ = BitInstructions::Portable;
    detail::SeatFillFunction fill_ = nullptr;
    std::uint64_t seatsGivenUp_ = 0;
};

} // namespace tarvelon
