#pragma once

#include "bits.h"
#include "grid.h"
#include "random.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvelon {

// fillRandom's own draws, each checked in constant time instead of by
// scanning a row and a column. Same generator, same draws, same give-ups:
// from the same state it makes exactly the grids fillRandom makes.
// Parameters must pass checkParams.
class CheapDrawFill {
public:
    explicit CheapDrawFill(const GridParams& params);

    // As fillRandom: false when `stop` was raised before the grid was complete.
    bool fill(HeatTable& grid, Random& random, const std::atomic<bool>* stop = nullptr,
              std::uint64_t* freshStarts = nullptr);

private:
    GridParams params_;
    // Participants are seated in ascending order, so p sits in heat h exactly
    // when p was the last one seated there.
    std::array<std::int32_t, MaxHeats + 1> lastInHeat_{};
    std::array<std::int32_t, MaxCars + 1> drives_{}; // of the participant being seated
};

// What the seat sampler needs for one parameter set, worked out once per run
// and shared, read-only, by every thread.
//
// The cells are numbered heat by heat, i = (h - 1) * M + (c - 1), and held as
// bit sets of `words` 64-bit words, so the cells of one heat are neighbours.
//
// Give-up odds: with `a` acceptable cells out of K * M, each of the
// reference's draws hits one with probability a / (K * M), and the seat gives
// the grid up unless one of the first L - 1 draws hits (L = 10 * K * M; the
// draw that reaches L is never placed).
class SeatSamplerPlan {
public:
    // Grids of up to this many words of cells get loops of a fixed length
    // and a precomputed row of what taking each cell rules out.
    static constexpr std::size_t MaxSmallWords = 6;

    explicit SeatSamplerPlan(const GridParams& params);

    const GridParams& params() const { return params_; }
    std::size_t words() const { return words_; }

    // A uniform 64-bit draw below this gives the seat up; 0 when the chance
    // is below 2^-64. For every `acceptable` in 1..K*M (0 always gives up).
    std::uint64_t giveUpBelow(int acceptable) const { return giveUpBelow_[static_cast<std::size_t>(acceptable)]; }
    // From this many acceptable cells on, a seat never gives up (its chance is below 2^-64).
    int neverGivesUpFrom() const { return neverGivesUpFrom_; }

    int heatOf(std::size_t cell) const { return heatOf_[cell]; }
    int carOf(std::size_t cell) const { return carOf_[cell]; }
    // The cells of heat h lie in words first and first + 1 (a spare word follows the last).
    std::size_t heatFirstWord(int heat) const { return heatSpans_[static_cast<std::size_t>(heat)].first; }
    std::uint64_t heatMaskLow(int heat) const { return heatSpans_[static_cast<std::size_t>(heat)].low; }
    std::uint64_t heatMaskHigh(int heat) const { return heatSpans_[static_cast<std::size_t>(heat)].high; }
    const std::uint64_t* carCells(int car) const { return &carCells_[static_cast<std::size_t>(car) * words_]; }
    const std::uint64_t* allCells() const { return allCells_.data(); }
    // Small grids only, `words` words per cell: the cells a participant may
    // still take after taking a cell; its heat is ruled out, and its car too
    // when the cap is 1.
    const std::uint64_t* keepAfterTaking() const { return keepAfterTaking_.data(); }

private:
    struct HeatSpan {
        std::size_t first = 0;
        std::uint64_t low = 0;
        std::uint64_t high = 0;
    };

    GridParams params_;
    std::size_t words_ = 0;
    std::vector<std::uint64_t> giveUpBelow_;
    int neverGivesUpFrom_ = 0;
    std::vector<std::uint16_t> heatOf_;
    std::vector<std::uint8_t> carOf_;
    std::vector<HeatSpan> heatSpans_;
    std::vector<std::uint64_t> carCells_; // car by car, from car 0 (unused)
    std::vector<std::uint64_t> allCells_;
    std::vector<std::uint64_t> keepAfterTaking_;
};

namespace detail {

// Grids in progress at once on the small-grid path: two run about 1.5 times
// as fast as one, three run out of registers.
inline constexpr std::size_t SeatLanes = 2;

// A grid in the making on the small-grid path, kept from one call to the
// next so that an attempt in progress carries on.
struct SeatLane {
    std::array<std::uint64_t, SeatSamplerPlan::MaxSmallWords> free{};
    std::array<std::uint64_t, SeatSamplerPlan::MaxSmallWords> acceptable{};
    std::int32_t participant = 0; // 0 before the first attempt
    std::int32_t seat = 0;
    std::size_t takenCount = 0;
    std::array<std::uint16_t, 64 * SeatSamplerPlan::MaxSmallWords> taken{}; // participant by participant
    std::array<std::int32_t, MaxCars + 1> drives{};                         // of the participant being seated
};

struct SeatScratch {
    std::array<SeatLane, SeatLanes> lanes;
    // For larger grids.
    std::vector<std::uint64_t> free;       // plus one spare word
    std::vector<std::uint64_t> acceptable; // for the participant being seated, plus one spare word
    std::vector<std::int32_t> drives;      // of the participant being seated, by car
};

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

    // As fillRandom: false when `stop` was raised before a grid was complete.
    bool fill(HeatTable& grid, Random& random, const std::atomic<bool>* stop = nullptr,
              std::uint64_t* freshStarts = nullptr);

    // Drops the grids in progress, so that what follows depends on the generator alone.
    void restart();

    BitInstructions instructions() const { return instructions_; }

private:
    const SeatSamplerPlan& plan_;
    detail::SeatScratch scratch_;
    BitInstructions instructions_ = BitInstructions::Portable;
    detail::SeatFillFunction fill_ = nullptr;
};

} // namespace tarvelon
