/*
 * Reseeds the generator, then draws grids one after another into `grid` and copies each new best
 * into `bestGrid`. Each pass looks at the stop flag, fills, counts, moves the sink and only then
 * scores. A failed progress value therefore returns with its grid counted but unscored, and
 * without the final copy.
 */
#include "engine/search/reference_search.h"

#include "engine/planning/score.h"
#include "engine/search/fill.h"

namespace tarvelon {

SearchResult searchByReference(const GridParams& params, std::uint64_t seed, Random& random, HeatTable& grid,
                               HeatTable& bestGrid, ProgressSink& sink, const std::atomic<bool>* stop)
{
    random.reseed(seed);
    const int heats = usedHeats(params);
    const int cars = usedCars(params);

    SearchResult result;
    double made = 0.0;
    // A fractional number of tries rounds up: 2.5 makes three grids.
    while (made < params.tries) {
        if (stopRequested(stop)) {
            result.stopped = true;
            break;
        }
        if (!fillRandom(params, grid, random, stop)) {
            result.stopped = true;
            break;
        }
        made += 1.0;
        result.gridsMade = made;

        const auto progress = progressValue(made, params.tries);
        if (!progress) {
            result.failure = Failure{Failure::Kind::FloatingPoint, InvalidFloatingPointOperation};
            return result;
        }
        if (*progress != sink.position())
            sink.setPosition(static_cast<std::int32_t>(static_cast<std::uint32_t>(*progress)));

        // The first grid of a run is always kept, whatever its score.
        const std::int64_t limit = result.bestScore ? *result.bestScore : NoLimit;
        const std::int64_t score = scoreGrid(params, grid, limit);
        // An equal score does not replace the best, so scores 7, 5, 5 keep the second grid.
        if (!result.bestScore || score < *result.bestScore) {
            result.bestScore = score;
            bestGrid.copyFrom(grid, heats, cars);
        }
    }
    grid.copyFrom(bestGrid, heats, cars);
    return result;
}

} // namespace tarvelon
