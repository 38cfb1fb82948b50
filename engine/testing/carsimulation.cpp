/*
 * Simulates raced meetings to measure what a slower car 1 costs in places. The constructor plans
 * the heats once, and each simulated meeting copies that plan and adds results drawn from a seed.
 * Comparing two meetings of the same seed, with and without the slow term, gives the places lost,
 * and a bisection over that measure finds the term for a wanted loss.
 */
#include "engine/testing/carsimulation.h"

#include "engine/day/meeting.h"
#include "engine/planning/planner.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace tarvelon {

CarSimulation::CarSimulation(int peoples, int cars, int heats, double driverSpread)
    : peoples_(peoples), cars_(cars), driverSpread_(driverSpread)
{
    const GridParams params = makeParams(peoples, cars, heats, 20);
    MeetingPlanner planner;
    planner.useFixedSeed(11);
    NullProgress sink;
    plan_ = standingsInputOf(planner.findBestGrid(params, sink, nullptr, SearchOptions{1, false}).meeting);
}

StandingsInput CarSimulation::meeting(std::uint64_t seed, double slowTerm) const
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> strength(0.0, driverSpread_);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    // Seat numbers start at 1 and 0 marks an empty seat, hence the extra entry.
    std::vector<double> drivers(static_cast<std::size_t>(peoples_) + 1);
    for (double& d : drivers)
        d = strength(random);
    StandingsInput input = plan_;
    input.results.clear();
    for (const std::vector<int>& seats : input.heats) {
        std::vector<double> performance(seats.size(), -INFINITY);
        for (std::size_t c = 0; c < seats.size(); ++c) {
            // The floor keeps a draw of 0 finite, at about -6.54. Empty seats draw too, and
            // slowTerm changes no draw, so meetings of one seed share all their noise.
            const double gumbel = -std::log(-std::log(std::max(uniform(random), 1e-300)));
            if (seats[c] > 0)
                performance[c] = drivers[static_cast<std::size_t>(seats[c])] - (c == 0 ? slowTerm : 0.0) + gumbel;
        }
        std::vector<std::size_t> order(seats.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return performance[a] > performance[b]; });
        HeatResult result;
        result.cars.resize(seats.size());
        int place = 1;
        for (std::size_t c : order)
            if (seats[c] > 0)
                result.cars[c].place = place++;
        input.results.emplace_back(std::move(result));
    }
    return input;
}

double CarSimulation::placesLost(double slowTerm, int seeds) const
{
    double lost = 0.0;
    int drives = 0;
    for (int s = 0; s < seeds; ++s) {
        const auto seed = static_cast<std::uint64_t>(s) + 1000003;
        const StandingsInput slow = meeting(seed, slowTerm);
        const StandingsInput equal = meeting(seed, 0.0);
        for (std::size_t h = 0; h < slow.heats.size(); ++h)
            if (slow.heats[h][0] > 0) {
                // A higher place is worse: fourth instead of second adds 2.
                lost += slow.results[h]->cars[0].place - equal.results[h]->cars[0].place;
                ++drives;
            }
    }
    return drives > 0 ? lost / drives : 0.0;
}

double CarSimulation::slowTermFor(double places, int seeds) const
{
    double low = 0.0;
    double high = 10.0;
    // On shared draws a larger term can never improve car 1's place, so bisection holds. Thirty
    // halvings narrow 0 to 10 down to about 1e-8; a loss out of reach ends near 10.
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2;
        (placesLost(mid, seeds) < places ? low : high) = mid;
    }
    return (low + high) / 2;
}

} // namespace tarvelon
