/*
 * Scores a grid with bit sets instead of a table of pairs: each heat's set of participants is
 * merged into the met set of everyone in it, and bit counts then give the meetings and the pairs
 * that met. The constructor sizes the sets and picks the scoring function once. Scoring overwrites
 * the scorer's own sets, so one scorer cannot serve two threads at once.
 */
#include "fastscore.h"

#include "score.h"

#include <algorithm>

namespace tarvelon {

namespace {

// Words is the number of words per participant set when fixed, 0 otherwise.
template <class Bits, std::size_t Words>
std::int64_t scoreWithSets(FastScorer& scorer, const HeatTable& grid)
{
    const std::size_t words = Words != 0 ? Words : scorer.words();
    const auto peoples = static_cast<std::uint32_t>(scorer.peoples());
    const int cars = scorer.cars();
    std::uint64_t* const heat = scorer.inHeat();
    std::uint64_t* const metWith = scorer.metWith();
    std::fill_n(metWith, (static_cast<std::size_t>(peoples) + 1) * words, 0);

    std::int64_t meetings = 0;
    for (int h = 1; h <= scorer.heats(); ++h) {
        const std::int32_t* row = grid.row(h);
        std::fill_n(heat, words, 0);
        for (int c = 1; c <= cars; ++c) {
            // Unsigned on purpose: an empty seat, 0, wraps to the largest value and fails the
            // range test along with numbers past N. Participant 65 lands in word 1, bit 0.
            const auto bit = static_cast<std::uint32_t>(row[c]) - 1;
            if (bit < peoples)
                heat[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
        std::int64_t present = 0;
        for (std::size_t w = 0; w < words; ++w)
            present += Bits::count(heat[w]);
        meetings += present * (present - 1) / 2;
        for (int c = 1; c <= cars; ++c) {
            const auto p = static_cast<std::uint32_t>(row[c]);
            if (p - 1 < peoples) {
                std::uint64_t* met = &metWith[p * words];
                for (std::size_t w = 0; w < words; ++w)
                    met[w] |= heat[w];
            }
        }
    }

    // Every participant who drives is in their own set; each pair is counted from both ends.
    std::int64_t ends = 0;
    for (std::uint32_t p = 1; p <= peoples; ++p) {
        const std::uint64_t* met = &metWith[p * words];
        std::int64_t inSet = 0;
        for (std::size_t w = 0; w < words; ++w)
            inSet += Bits::count(met[w]);
        // Takes away the participant's own bit; someone who never drives has an empty set and
        // nothing to take away.
        ends += inSet - (inSet > 0 ? 1 : 0);
    }
    // Equals repeat meetings plus MissPenalty for each pair that never met. With 4 participants
    // and heats {1,2,3} and {1,2}: 4 meetings, 6 pairs, 3 of them met, so 1 + 3 * MissPenalty.
    const std::int64_t pairs = std::int64_t{peoples} * (std::int64_t{peoples} - 1) / 2;
    return meetings + MissPenalty * pairs - (MissPenalty + 1) * (ends / 2);
}

detail::ScoreFunction portableScore(std::size_t words)
{
    return words <= 1 ? scoreWithSets<PortableBits, 1> : scoreWithSets<PortableBits, 0>;
}

#if TARVELON_BIT_INSTRUCTIONS
// Built for instructions the processor may lack, so it may be chosen only after the check in the
// constructor.
template <std::size_t Words>
__attribute__((target("popcnt,bmi,bmi2"), flatten)) std::int64_t processorScore(FastScorer& scorer,
                                                                                const HeatTable& grid)
{
    return scoreWithSets<ProcessorBits, Words>(scorer, grid);
}
#endif

} // namespace

FastScorer::FastScorer(const GridParams& params, BitInstructions wanted)
    : peoples_(std::max(params.peoples, 0))
    , heats_(usedHeats(params))
    , cars_(usedCars(params))
    , words_(std::max<std::size_t>((static_cast<std::size_t>(peoples_) + 63) / 64, 1))
    , inHeat_(words_)
    , metWith_((static_cast<std::size_t>(peoples_) + 1) * words_)
    , score_(portableScore(words_))
{
#if TARVELON_BIT_INSTRUCTIONS
    if (wanted == BitInstructions::Processor && processorBitsWorthUsing()) {
        score_ = words_ == 1 ? processorScore<1> : processorScore<0>;
        instructions_ = BitInstructions::Processor;
    }
#else
    (void)wanted;
#endif
}

} // namespace tarvelon
