/*
 * Builds the tables a seat sampler looks up while drawing: give-up thresholds by number of
 * acceptable cells, and bit masks by heat, by car and by cell. The masks by cell combine those of
 * its heat and car, so they are built last. The constructor does all the work, and negative sizes
 * count as zero.
 */
#include "engine/search/seatplan.h"

#include <algorithm>
#include <cmath>

namespace tarvelon {

SeatSamplerPlan::SeatSamplerPlan(const GridParams& params)
    : params_(params)
{
    const int heats = std::max(params.heats, 0);
    const int cars = std::max(params.cars, 0);
    const auto cells = static_cast<std::size_t>(heats) * static_cast<std::size_t>(cars);
    words_ = (cells + 63) / 64;

    giveUpBelow_.assign(cells + 1, 0);
    const long double drawsThatMayPlace = 10.0L * static_cast<long double>(cells) - 1.0L;
    for (std::size_t a = 1; a <= cells; ++a) {
        // (1 - a / cells)^(L - 1), by logarithms so that long powers stay accurate.
        const long double missAll =
            std::exp(drawsThatMayPlace * std::log1p(-static_cast<long double>(a) / static_cast<long double>(cells)));
        // Below e^-9 for every a >= 1, so the scaled chance fits 64 bits.
        giveUpBelow_[a] = static_cast<std::uint64_t>(std::ldexp(missAll, 64));
    }
    // The chance falls as `a` grows, so it is zero from some point on.
    neverGivesUpFrom_ = static_cast<int>(cells) + 1;
    // With 10 cells the scaled chance is still above zero at 3 acceptable cells and zero from 4
    // on, so this stops at 4.
    while (neverGivesUpFrom_ > 1 && giveUpBelow_[static_cast<std::size_t>(neverGivesUpFrom_ - 1)] == 0)
        --neverGivesUpFrom_;

    heatOf_.resize(cells);
    carOf_.resize(cells);
    heatSpans_.resize(static_cast<std::size_t>(heats) + 1);
    carCells_.assign((static_cast<std::size_t>(cars) + 1) * words_, 0);
    allCells_.assign(words_ + 1, 0);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const int heat = 1 + static_cast<int>(cell / static_cast<std::size_t>(cars));
        const int car = 1 + static_cast<int>(cell % static_cast<std::size_t>(cars));
        heatOf_[cell] = static_cast<std::uint16_t>(heat);
        carOf_[cell] = static_cast<std::uint8_t>(car);
        const std::uint64_t bit = std::uint64_t{1} << (cell % 64);
        carCells_[static_cast<std::size_t>(car) * words_ + cell / 64] |= bit;
        allCells_[cell / 64] |= bit;
        HeatSpan& span = heatSpans_[static_cast<std::size_t>(heat)];
        // A heat may straddle two words: with 10 cars, heat 7 has cells 60 to 69, four bits in
        // `low` and six in `high`.
        if (car == 1)
            span.first = cell / 64;
        (cell / 64 == span.first ? span.low : span.high) |= bit;
    }

    if (words_ <= MaxSmallWords) {
        keepAfterTaking_.assign(cells * words_, ~std::uint64_t{0});
        for (std::size_t cell = 0; cell < cells; ++cell) {
            std::uint64_t* keep = &keepAfterTaking_[cell * words_];
            const HeatSpan& span = heatSpans_[heatOf_[cell]];
            keep[span.first] &= ~span.low;
            // When the heat starts in the last word, `high` is empty and the next word would
            // belong to the following cell's row.
            if (span.first + 1 < words_)
                keep[span.first + 1] &= ~span.high;
            // Under a higher cap one drive does not use up the car, so the row leaves its other
            // cells in.
            if (params.carCap == 1) {
                for (std::size_t w = 0; w < words_; ++w)
                    keep[w] &= ~carCells(carOf_[cell])[w];
            }
        }
    }
}

} // namespace tarvelon
