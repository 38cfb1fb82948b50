/*
 * Fills a grid without rejected draws, using plain 64-bit words as sets of cells. One set holds
 * the cells still free in the grid; each participant starts from a copy of it, which shrinks as
 * their heats and full cars are ruled out. Each seat first settles whether to give up, by the
 * plan's chance for the number of cells left, then picks one of them uniformly. Giving up restarts
 * the grid.
 */
#include "engine/testing/wordbitsetfill.h"

#include "engine/search/bits.h"

#include <algorithm>

namespace tarvelon {

// The extra word takes the high half of a heat mask that starts in the last word.
WordBitsetFill::WordBitsetFill(const SeatSamplerPlan& plan)
    : plan_(plan)
    , free_(plan.words() + 1)
    , acceptable_(plan.words() + 1)
    , drives_(static_cast<std::size_t>(std::max(plan.params().cars, 0)) + 1)
{
}

void WordBitsetFill::fill(HeatTable& grid, Random& random, std::uint64_t* freshStarts)
{
    using Bits = PortableBits;
    const GridParams& params = plan_.params();
    const std::size_t words = plan_.words();
    std::uint64_t* const free = free_.data();
    std::uint64_t* const acceptable = acceptable_.data();

    for (;;) {
        grid.clear(params.heats, params.cars);
        std::copy_n(plan_.allCells(), words + 1, free);
        bool gaveUp = false;
        for (std::int32_t p = 1; p <= params.peoples && !gaveUp; ++p) {
            std::copy_n(free, words + 1, acceptable);
            std::fill(drives_.begin(), drives_.end(), 0);
            for (std::int32_t seat = 0; seat < params.seatsEach; ++seat) {
                int total = 0;
                for (std::size_t w = 0; w < words; ++w)
                    total += Bits::count(acceptable[w]);
                // No number is drawn when the count is 0 or high enough, which affects every later
                // draw.
                if (total < plan_.neverGivesUpFrom()
                    && (total == 0 || random.next() < plan_.giveUpBelow(total))) {
                    gaveUp = true;
                    break;
                }

                int rank = static_cast<int>(random.below(static_cast<std::uint32_t>(total)));
                std::size_t w = 0;
                // With counts 5, 3 and 9, rank 6 passes the first word and becomes rank 1 in the
                // second.
                for (int inWord = Bits::count(acceptable[0]); rank >= inWord; inWord = Bits::count(acceptable[++w]))
                    rank -= inWord;
                const std::size_t cell = w * 64 + static_cast<std::size_t>(Bits::select(acceptable[w], rank));
                const int heat = plan_.heatOf(cell);
                const int car = plan_.carOf(cell);
                grid.at(heat, car) = p;
                free[w] &= ~(std::uint64_t{1} << (cell % 64));

                // A heat's cells may straddle two words. Only this participant loses them; free
                // gives up just the cell taken.
                const std::size_t first = plan_.heatFirstWord(heat);
                acceptable[first] &= ~plan_.heatMaskLow(heat);
                acceptable[first + 1] &= ~plan_.heatMaskHigh(heat);
                if (++drives_[static_cast<std::size_t>(car)] == params.carCap) {
                    const std::uint64_t* carCells = plan_.carCells(car);
                    for (std::size_t i = 0; i < words; ++i)
                        acceptable[i] &= ~carCells[i];
                }
            }
        }
        if (!gaveUp)
            return;
        if (freshStarts)
            ++*freshStarts;
    }
}

} // namespace tarvelon
