#include "engine/day/carperformance.h"
#include "engine/testing/carsimulation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarvelon {
namespace {

constexpr int People = 4;
constexpr int Cars = 4;

// Four drivers in four cars, the cars passed on in turn: every driver sits in
// every car three times, so nothing but the results tells the cars apart.
// `finish` gives each heat's result by car from its seats (participant by car).
StandingsInput rotation(const std::function<std::vector<CarFinish>(const std::vector<int>&)>& finish)
{
    StandingsInput input;
    input.peoples = People;
    input.cars = Cars;
    for (int h = 0; h < 3 * Cars; ++h) {
        std::vector<int> seats(Cars);
        for (int c = 0; c < Cars; ++c)
            seats[static_cast<std::size_t>(c)] = (c + h) % People + 1;
        input.results.emplace_back(HeatResult{finish(seats)});
        input.heats.push_back(std::move(seats));
    }
    return input;
}

// Places by driver number, the drivers in `last` behind everyone else.
std::vector<CarFinish> byDriver(const std::vector<int>& seats, int lastCar = 0)
{
    std::vector<CarFinish> result(seats.size());
    int place = 1;
    for (int driver = 1; driver <= People; ++driver)
        for (std::size_t c = 0; c < seats.size(); ++c)
            if (seats[c] == driver && static_cast<int>(c) + 1 != lastCar)
                result[c].place = place++;
    if (lastCar > 0)
        result[static_cast<std::size_t>(lastCar - 1)].place = place;
    return result;
}

TEST(CarPerformance, EqualCarsGetNoVerdictAndTheStandingsKeepTheirOrder)
{
    const CarPerformance p = carPerformance(rotation([](const std::vector<int>& s) { return byDriver(s); }));
    ASSERT_TRUE(p.fitted);
    for (const CarEffect& car : p.cars) {
        EXPECT_EQ(car.drives, 12);
        EXPECT_DOUBLE_EQ(car.averagePlace, 2.5);
        EXPECT_NEAR(car.effect, 0.0, 1e-6) << car.car;
        EXPECT_LT(car.low, 0.0);
        EXPECT_GT(car.high, 0.0);
        EXPECT_EQ(car.verdict, CarVerdict::Unclear);
    }
    EXPECT_EQ(carVerdictText(p), "данных мало: различий не видно");
    ASSERT_EQ(p.adjusted.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.adjusted[static_cast<std::size_t>(i)].participant, i + 1);
        EXPECT_EQ(p.adjusted[static_cast<std::size_t>(i)].place, i + 1);
        EXPECT_NEAR(p.adjusted[static_cast<std::size_t>(i)].adjustedPlace, i + 1, 1e-6);
    }
}

TEST(CarPerformance, ACarThatAlwaysFinishesLastIsNamedSlower)
{
    const CarPerformance p = carPerformance(rotation([](const std::vector<int>& s) { return byDriver(s, 4); }));
    ASSERT_TRUE(p.fitted);
    const CarEffect& slow = p.cars[3];
    EXPECT_DOUBLE_EQ(slow.averagePlace, 4.0);
    EXPECT_EQ(slow.verdict, CarVerdict::Slower);
    EXPECT_GT(slow.low, 0.0);
    // Against the others (average place 2) it costs two places; the model's
    // prior keeps a car that always loses a little short of that.
    EXPECT_GT(slow.effect, 1.0);
    EXPECT_LE(slow.effect, 2.0);
    // The others are no faster for being compared with a slow car.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(p.cars[static_cast<std::size_t>(c)].verdict, CarVerdict::Unclear) << c + 1;
    const std::string text = carVerdictText(p);
    EXPECT_EQ(text.rfind("машина 4 медленнее остальных: в среднем на ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 11), " места") << text;

    // Taken out of the places, the slow car no longer hides who is faster:
    // driver 1 is best of the rest even in car 4.
    ASSERT_EQ(p.adjusted.size(), 4u);
    EXPECT_EQ(p.adjusted[0].participant, 1);
    EXPECT_EQ(p.adjusted[3].participant, 4);
    EXPECT_LT(p.adjusted[0].adjustedPlace, p.adjusted[0].averagePlace);

    const auto rows = carPerformanceCsvRows(p, ',');
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"car", "drives", "average_place", "effect", "low", "high", "verdict"}));
    EXPECT_EQ(rows[4][2], "4,00");
    EXPECT_EQ(rows[4][6], "медленнее");
    EXPECT_EQ(rows[1][6], "");
}

TEST(CarPerformance, DeadHeatsAndMarksCountAsInTheStandings)
{
    // Drivers 1 and 2 tie for first, driver 4's car is out (place 3, shared
    // with nobody), driver 3's car did not start (left out) in every heat.
    const CarPerformance p = carPerformance(rotation([](const std::vector<int>& seats) {
        std::vector<CarFinish> result(seats.size());
        for (std::size_t c = 0; c < seats.size(); ++c)
            result[c] = seats[c] <= 2 ? CarFinish{1, Mark::None}
                      : seats[c] == 3 ? CarFinish{0, Mark::DidNotStart}
                                      : CarFinish{0, Mark::DidNotFinish};
        return result;
    }));
    ASSERT_TRUE(p.fitted);
    for (const CarEffect& car : p.cars) {
        EXPECT_EQ(car.drives, 9);
        EXPECT_DOUBLE_EQ(car.averagePlace, 15.0 / 9);
        EXPECT_NEAR(car.effect, 0.0, 1e-6);
        EXPECT_EQ(car.verdict, CarVerdict::Unclear);
    }
    ASSERT_EQ(p.adjusted.size(), 3u);
    EXPECT_EQ(p.adjusted[0].place, 1);
    EXPECT_EQ(p.adjusted[1].place, 1);
    EXPECT_EQ(p.adjusted[2].participant, 4);
    EXPECT_EQ(p.adjusted[2].place, 3);
    EXPECT_NEAR(p.adjusted[2].adjustedPlace, 3.0, 1e-6);
}

TEST(CarPerformance, NothingToFitWithoutTwoCarsRaced)
{
    StandingsInput input = rotation([](const std::vector<int>& s) { return byDriver(s); });
    input.results.assign(input.heats.size(), std::nullopt);
    const CarPerformance p = carPerformance(input);
    EXPECT_FALSE(p.fitted);
    ASSERT_EQ(p.cars.size(), 4u);
    EXPECT_EQ(p.cars[0].drives, 0);
    EXPECT_TRUE(p.adjusted.empty());
    EXPECT_EQ(carVerdictText(p), "данных мало: различий не видно");
}

// A handful of the benchmark's simulated meetings (bench/carperformance_bench.cpp
// has the rates over many): equal cars are left alone, a car that costs a
// place and a half is named slower, and never a car that is not.
TEST(CarPerformance, SimulatedMeetingsNameOnlyTheSlowCar)
{
    constexpr int Seeds = 12;
    const CarSimulation simulation(24, 6, 24, 2.0);
    const double slowTerm = simulation.slowTermFor(1.5, 20);
    int slowNamed = 0;
    for (int s = 1; s <= Seeds; ++s) {
        const CarPerformance slow = carPerformance(simulation.meeting(static_cast<std::uint64_t>(s), slowTerm));
        slowNamed += slow.cars[0].verdict == CarVerdict::Slower;
        const CarPerformance equal = carPerformance(simulation.meeting(static_cast<std::uint64_t>(s), 0.0));
        for (std::size_t c = 0; c < 6; ++c) {
            if (c > 0) {
                EXPECT_EQ(slow.cars[c].verdict, CarVerdict::Unclear) << "seed " << s << " car " << c + 1;
            }
            EXPECT_EQ(equal.cars[c].verdict, CarVerdict::Unclear) << "seed " << s << " car " << c + 1;
        }
    }
    EXPECT_GE(slowNamed, Seeds - 1);
}

TEST(CarPerformance, PlacesHaveOneDecimalAfterAComma)
{
    const std::pair<double, const char*> cases[] = {{0.8, "0,8"}, {-1.24, "-1,2"}, {-0.04, "0,0"}, {2.0, "2,0"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(placesText(value), text) << value;
}

} // namespace
} // namespace tarvelon
