#pragma once

#include "engine/planning/grid.h"

#include <cstdint>
#include <vector>

namespace tarvelon {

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

} // namespace tarvelon
