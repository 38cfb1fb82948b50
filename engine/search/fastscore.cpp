/*
 * Works out a grid's score from bit sets, one bit per participant. Each heat's row becomes a set
 * whose size gives the meetings in that heat, and it is OR-ed into the set of everyone driving
 * there; the sizes of those sets then give the distinct pairs that met. The constructor picks the
 * loop once, by set size and processor. The many-word loop works in the scorer's scratch, so
 * threads must not share a scorer.
 */
#include "engine/search/fastscore.h"

#include "engine/planning/score.h"

#include <algorithm>
#include <array>

namespace tarvelon {

namespace {

// The score from the meetings summed over heats and the ends of the meeting
// pairs summed over participants; every participant who drives is in their
// own set, and each pair is counted from both ends.
std::int64_t scoreFrom(std::int64_t meetings, std::int64_t endsWithSelf, std::int64_t driving, std::int64_t peoples)
{
    // With N = 4 and heats {1, 2} and {1, 3}, meetings are 2 and the sets hold 3 + 2 + 2 = 7 bits
    // for 3 drivers, so (7 - 3) / 2 = 2 pairs met and the score is 2 + 5 * 6 - 6 * 2 = 20.
    return scoreFromMeetings(meetings, peoples * (peoples - 1) / 2, (endsWithSelf - driving) / 2);
}

// Up to 64 participants: every set is one word, kept on the stack.
template <class Bits>
std::int64_t scoreInOneWord(FastScorer& scorer, const HeatTable& grid)
{
    const auto peoples = static_cast<std::uint32_t>(scorer.peoples());
    const int cars = scorer.cars();
    std::array<std::uint64_t, 65> metWith{};
    std::int64_t meetings = 0;
    for (int h = 1; h <= scorer.heats(); ++h) {
        const std::int32_t* row = grid.row(h);
        std::uint64_t heat = 0;
        for (int c = 1; c <= cars; ++c) {
            // An empty cell's 0 wraps to the largest unsigned value, so one comparison rejects it
            // and numbers above N, and keeps the shift below 64.
            const auto bit = static_cast<std::uint32_t>(row[c]) - 1;
            heat |= bit < peoples ? std::uint64_t{1} << bit : 0;
        }
        const std::int64_t present = Bits::count(heat);
        meetings += present * (present - 1) / 2;
        // A second pass, because the heat's set must be complete before it is merged.
        for (int c = 1; c <= cars; ++c) {
            const auto p = static_cast<std::uint32_t>(row[c]);
            if (p - 1 < peoples)
                metWith[p] |= heat;
        }
    }
    std::int64_t ends = 0;
    std::int64_t driving = 0;
    for (std::uint32_t p = 1; p <= peoples; ++p) {
        ends += Bits::count(metWith[p]);
        driving += metWith[p] != 0 ? 1 : 0;
    }
    return scoreFrom(meetings, ends, driving, peoples);
}

// Any number of participants, on the scorer's scratch.
template <class Bits>
std::int64_t scoreInWords(FastScorer& scorer, const HeatTable& grid)
{
    const std::size_t words = scorer.words();
    const auto peoples = static_cast<std::uint32_t>(scorer.peoples());
    const int cars = scorer.cars();
    std::uint64_t* const heat = scorer.inHeat();
    std::uint64_t* const metWith = scorer.metWith();
    // The scratch still holds the last grid's sets, which would add pairs that never met in this
    // one.
    std::fill_n(metWith, (static_cast<std::size_t>(peoples) + 1) * words, 0);

    std::int64_t meetings = 0;
    for (int h = 1; h <= scorer.heats(); ++h) {
        const std::int32_t* row = grid.row(h);
        std::fill_n(heat, words, 0);
        for (int c = 1; c <= cars; ++c) {
            const auto bit = static_cast<std::uint32_t>(row[c]) - 1;
            // With N = 70, participant 65 has bit 64: the lowest bit of the second word.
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

    std::int64_t ends = 0;
    std::int64_t driving = 0;
    for (std::uint32_t p = 1; p <= peoples; ++p) {
        const std::uint64_t* met = &metWith[p * words];
        std::int64_t inSet = 0;
        for (std::size_t w = 0; w < words; ++w)
            inSet += Bits::count(met[w]);
        ends += inSet;
        driving += inSet > 0 ? 1 : 0;
    }
    return scoreFrom(meetings, ends, driving, peoples);
}

detail::ScoreFunction portableScore(std::size_t words)
{
    return words <= 1 ? scoreInOneWord<PortableBits> : scoreInWords<PortableBits>;
}

#if TARVELON_BIT_INSTRUCTIONS
TARVELON_PROCESSOR_CODE std::int64_t processorScoreInOneWord(FastScorer& scorer, const HeatTable& grid)
{
    return scoreInOneWord<ProcessorBits>(scorer, grid);
}

TARVELON_PROCESSOR_CODE std::int64_t processorScoreInWords(FastScorer& scorer, const HeatTable& grid)
{
    return scoreInWords<ProcessorBits>(scorer, grid);
}
#endif

} // namespace

// Members initialise in declaration order: words_ needs peoples_, and both vectors need words_. 64
// participants fit one word, 65 take two.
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
    // instructions_ changes together with score_, so that instructions() reports the code that
    // really runs.
    if (wanted == BitInstructions::Processor && processorBitsWorthUsing()) {
        score_ = words_ == 1 ? processorScoreInOneWord : processorScoreInWords;
        instructions_ = BitInstructions::Processor;
    }
#else
    (void)wanted;
#endif
}

} // namespace tarvelon
