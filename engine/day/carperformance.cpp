#include "engine/day/carperformance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>

namespace tarvelon {

namespace {

// Prior spread of the car terms, in log-worth: wide enough not to pull real
// differences in, but it keeps a car that always finishes last at a finite
// strength. The drivers' spread is estimated from the meeting instead: with
// a handful of drives each, drivers fitted freely overstate every
// difference, the cars' too.
constexpr double CarSpread = 3.0;
constexpr double FirstDriverSpread = 3.0;
constexpr double LeastDriverSpread = 0.3;
constexpr int SpreadRounds = 8;

struct Entry {
    int driver = 0; // compact index
    int car = 0;    // compact index
    int place = 0;  // counted place
};

using Heat = std::vector<Entry>;

using Matrix = std::vector<std::vector<double>>;

// Solves a x = b for a symmetric positive definite a by Cholesky; false when
// it is not positive definite.
bool choleskySolve(Matrix a, std::vector<double>& b)
{
    const std::size_t n = a.size();
    for (std::size_t j = 0; j < n; ++j) {
        double d = a[j][j];
        for (std::size_t k = 0; k < j; ++k)
            d -= a[j][k] * a[j][k];
        if (!(d > 0.0))
            return false;
        d = std::sqrt(d);
        a[j][j] = d;
        for (std::size_t i = j + 1; i < n; ++i) {
            double s = a[i][j];
            for (std::size_t k = 0; k < j; ++k)
                s -= a[i][k] * a[j][k];
            a[i][j] = s / d;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        double s = b[i];
        for (std::size_t k = 0; k < i; ++k)
            s -= a[i][k] * b[k];
        b[i] = s / a[i][i];
    }
    for (std::size_t i = n; i-- > 0;) {
        double s = b[i];
        for (std::size_t k = i + 1; k < n; ++k)
            s -= a[k][i] * b[k];
        b[i] = s / a[i][i];
    }
    return true;
}

// The quantile of the standard normal distribution at 1 - tail.
double upperNormalQuantile(double tail)
{
    double lo = 0.0;
    double hi = 40.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        if (0.5 * std::erfc(mid / std::sqrt(2.0)) > tail)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// The model: an entry's worth is exp(driver + car); each heat is read from
// the front, every group that shares a place taken from those still in it
// with Breslow's handling of ties. The car terms sum to zero: the last car's
// term is minus the sum of the others, so the unknowns are the drivers' and
// all but the last car's.
class RankingFit {
public:
    RankingFit(const std::vector<Heat>& heats, int drivers, int cars)
        : heats_(heats), drivers_(drivers), cars_(cars), driver_(static_cast<std::size_t>(drivers), 0.0),
          car_(static_cast<std::size_t>(cars), 0.0)
    {
    }

    bool fit()
    {
        double current = objective();
        for (int iteration = 0; iteration < 100; ++iteration) {
            std::vector<double> gradient;
            Matrix hessian;
            derivatives(gradient, hessian);
            std::vector<double> step = gradient;
            if (!choleskySolve(hessian, step))
                return false;
            const std::vector<double> driverBefore = driver_;
            const std::vector<double> carBefore = car_;
            double scale = 1.0;
            double next = current;
            for (int halving = 0; halving < 40; ++halving) {
                apply(step, scale, driverBefore, carBefore);
                next = objective();
                if (next <= current + 1e-12)
                    break;
                scale /= 2;
            }
            double largest = 0.0;
            for (double s : step)
                largest = std::max(largest, std::abs(s * scale));
            current = next;
            if (largest < 1e-9) {
                covariance(hessian);
                return true;
            }
        }
        std::vector<double> gradient;
        Matrix hessian;
        derivatives(gradient, hessian);
        covariance(hessian);
        return true;
    }

    // Refits with the drivers' spread set to that of the last fit's drivers.
    void setDriverSpread(double spread) { driverSpread_ = spread; }
    // Each driver's squared term plus its variance (the inverse of its own
    // curvature, a little short of the full one), averaged.
    double driversSpread() const
    {
        double sum = 0.0;
        for (std::size_t d = 0; d < driver_.size(); ++d)
            sum += driver_[d] * driver_[d] + 1.0 / driverCurvature_[d];
        return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(driver_.size(), 1)));
    }

    double driver(int d) const { return driver_[static_cast<std::size_t>(d)]; }
    double car(int c) const { return car_[static_cast<std::size_t>(c)]; }
    double carCovariance(int a, int b) const
    {
        return carCovariance_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
    }
    double strength(const Entry& e) const { return driver(e.driver) + car(e.car); }

private:
    std::size_t unknowns() const { return static_cast<std::size_t>(drivers_ + cars_ - 1); }

    // Minus the log-likelihood plus the priors' penalty.
    double objective() const
    {
        double value = 0.0;
        forEachGroup([&](const Heat& heat, std::size_t from, std::size_t to) {
            double total = 0.0;
            for (std::size_t i = from; i < heat.size(); ++i)
                total += std::exp(strength(heat[i]));
            for (std::size_t i = from; i < to; ++i)
                value -= strength(heat[i]);
            value += static_cast<double>(to - from) * std::log(total);
        });
        for (double d : driver_)
            value += d * d / (2 * driverSpread_ * driverSpread_);
        for (double c : car_)
            value += c * c / (2 * CarSpread * CarSpread);
        return value;
    }

    // Calls f(heat, from, to) for each group [from, to) of a shared place,
    // with the heat sorted by place; the rest of the heat is still in.
    template <class F>
    void forEachGroup(F f) const
    {
        for (const Heat& heat : heats_) {
            for (std::size_t from = 0; from < heat.size();) {
                std::size_t to = from + 1;
                while (to < heat.size() && heat[to].place == heat[from].place)
                    ++to;
                f(heat, from, to);
                from = to;
            }
        }
    }

    // The gradient and Hessian of the objective over the full terms (drivers,
    // then every car), turned into the unknowns' by the sum-to-zero map.
    void derivatives(std::vector<double>& gradient, Matrix& hessian) const
    {
        const std::size_t full = static_cast<std::size_t>(drivers_ + cars_);
        std::vector<double> g(full, 0.0);
        Matrix h(full, std::vector<double>(full, 0.0));
        auto index = [&](const Entry& e, int which) {
            return which == 0 ? static_cast<std::size_t>(e.driver) : static_cast<std::size_t>(drivers_ + e.car);
        };
        std::vector<double> share;
        forEachGroup([&](const Heat& heat, std::size_t from, std::size_t to) {
            const auto size = static_cast<double>(to - from);
            double total = 0.0;
            share.assign(heat.size(), 0.0);
            for (std::size_t i = from; i < heat.size(); ++i)
                total += share[i] = std::exp(strength(heat[i]));
            for (std::size_t i = from; i < heat.size(); ++i)
                share[i] /= total;
            for (std::size_t i = from; i < heat.size(); ++i) {
                const double gi = size * share[i] - (i < to ? 1.0 : 0.0);
                for (int a = 0; a < 2; ++a)
                    g[index(heat[i], a)] += gi;
                for (std::size_t j = from; j < heat.size(); ++j) {
                    const double hij = size * ((i == j ? share[i] : 0.0) - share[i] * share[j]);
                    for (int a = 0; a < 2; ++a)
                        for (int b = 0; b < 2; ++b)
                            h[index(heat[i], a)][index(heat[j], b)] += hij;
                }
            }
        });
        for (std::size_t d = 0; d < static_cast<std::size_t>(drivers_); ++d) {
            g[d] += driver_[d] / (driverSpread_ * driverSpread_);
            h[d][d] += 1.0 / (driverSpread_ * driverSpread_);
        }
        for (std::size_t c = 0; c < static_cast<std::size_t>(cars_); ++c) {
            const std::size_t k = static_cast<std::size_t>(drivers_) + c;
            g[k] += car_[c] / (CarSpread * CarSpread);
            h[k][k] += 1.0 / (CarSpread * CarSpread);
        }
        // Unknown u is full term u, except that the last car moves against
        // every other car: column u of the map is e_u - e_last for a car.
        const std::size_t n = unknowns();
        const std::size_t last = full - 1;
        auto mapped = [&](const std::vector<double>& v, std::size_t u) {
            return u < static_cast<std::size_t>(drivers_) ? v[u] : v[u] - v[last];
        };
        gradient.assign(n, 0.0);
        for (std::size_t u = 0; u < n; ++u)
            gradient[u] = mapped(g, u);
        Matrix half(full, std::vector<double>(n, 0.0)); // h times the map
        for (std::size_t r = 0; r < full; ++r)
            for (std::size_t u = 0; u < n; ++u)
                half[r][u] = mapped(h[r], u);
        hessian.assign(n, std::vector<double>(n, 0.0));
        for (std::size_t u = 0; u < n; ++u)
            for (std::size_t v = 0; v < n; ++v) {
                double s = half[u][v];
                if (u >= static_cast<std::size_t>(drivers_))
                    s -= half[last][v];
                hessian[u][v] = s;
            }
    }

    // Moves from the terms before by -scale * step.
    void apply(const std::vector<double>& step, double scale, const std::vector<double>& driverBefore,
               const std::vector<double>& carBefore)
    {
        for (std::size_t d = 0; d < driver_.size(); ++d)
            driver_[d] = driverBefore[d] - scale * step[d];
        double sum = 0.0;
        for (std::size_t c = 0; c + 1 < car_.size(); ++c) {
            car_[c] = carBefore[c] - scale * step[static_cast<std::size_t>(drivers_) + c];
            sum += car_[c];
        }
        car_.back() = -sum;
    }

    // The covariance of the car terms from the inverse Hessian at the fit
    // (the curvature of the posterior); the last car's term is minus the sum.
    void covariance(const Matrix& hessian)
    {
        const auto first = static_cast<std::size_t>(drivers_);
        const std::size_t n = unknowns();
        const auto free = static_cast<std::size_t>(cars_ - 1);
        const auto all = static_cast<std::size_t>(cars_);
        driverCurvature_.resize(first);
        for (std::size_t d = 0; d < first; ++d)
            driverCurvature_[d] = hessian[d][d];
        carCovariance_.assign(all, std::vector<double>(all, 0.0));
        for (std::size_t c = 0; c < free; ++c) {
            std::vector<double> unit(n, 0.0);
            unit[first + c] = 1.0;
            if (!choleskySolve(hessian, unit))
                return;
            for (std::size_t k = 0; k < free; ++k)
                carCovariance_[k][c] = unit[first + k];
        }
        for (std::size_t c = 0; c < free; ++c) {
            double row = 0.0;
            for (std::size_t k = 0; k < free; ++k)
                row += carCovariance_[c][k];
            carCovariance_[c][free] = carCovariance_[free][c] = -row;
            carCovariance_[free][free] += row;
        }
    }

    const std::vector<Heat>& heats_;
    int drivers_;
    int cars_;
    double driverSpread_ = FirstDriverSpread;
    std::vector<double> driver_;
    std::vector<double> car_;
    Matrix carCovariance_;
    std::vector<double> driverCurvature_;
};

// The expected place of entry `self` of `heat` with its strength `strength`:
// 1 plus the chance each other entry beats it.
double expectedPlace(const RankingFit& fit, const Heat& heat, std::size_t self, double strength)
{
    double place = 1.0;
    for (std::size_t j = 0; j < heat.size(); ++j)
        if (j != self)
            place += 1.0 / (1.0 + std::exp(strength - fit.strength(heat[j])));
    return place;
}

} // namespace

CarPerformance carPerformance(const StandingsInput& input)
{
    CarPerformance out;
    const int carCount = std::max(input.cars, 0);
    out.cars.resize(static_cast<std::size_t>(carCount));
    for (int c = 0; c < carCount; ++c)
        out.cars[static_cast<std::size_t>(c)].car = c + 1;

    // Heats of full numbers (participant, car from 1) first; compact indices after.
    struct Drive {
        int participant;
        int car;
        int place;
    };
    std::vector<std::vector<Drive>> raced;
    std::map<int, int> driverIndex;
    std::map<int, int> carIndex;
    for (std::size_t h = 0; h < input.heats.size() && h < input.results.size(); ++h) {
        if (!input.results[h])
            continue;
        const std::vector<int> places = countedPlaces(*input.results[h]);
        const std::vector<int>& seats = input.heats[h];
        std::vector<Drive> heat;
        for (std::size_t c = 0; c < seats.size() && c < places.size(); ++c)
            if (seats[c] >= 1 && seats[c] <= input.peoples && places[c] > 0 && static_cast<int>(c) < carCount)
                heat.push_back({seats[c], static_cast<int>(c) + 1, places[c]});
        if (heat.size() < 2)
            continue;
        for (const Drive& d : heat) {
            CarEffect& car = out.cars[static_cast<std::size_t>(d.car - 1)];
            car.averagePlace += d.place;
            ++car.drives;
            driverIndex.emplace(d.participant, 0);
            carIndex.emplace(d.car, 0);
        }
        std::sort(heat.begin(), heat.end(), [](const Drive& a, const Drive& b) { return a.place < b.place; });
        raced.push_back(std::move(heat));
    }
    for (CarEffect& car : out.cars)
        if (car.drives > 0)
            car.averagePlace /= car.drives;
    if (carIndex.size() < 2)
        return out;
    int next = 0;
    for (auto& [participant, index] : driverIndex)
        index = next++;
    next = 0;
    for (auto& [car, index] : carIndex)
        index = next++;

    std::vector<Heat> heats;
    for (const std::vector<Drive>& drives : raced) {
        Heat heat;
        for (const Drive& d : drives)
            heat.push_back({driverIndex[d.participant], carIndex[d.car], d.place});
        heats.push_back(std::move(heat));
    }
    const int cars = static_cast<int>(carIndex.size());
    RankingFit fit(heats, static_cast<int>(driverIndex.size()), cars);
    if (!fit.fit())
        return out;
    for (int round = 0; round < SpreadRounds; ++round) {
        fit.setDriverSpread(std::max(fit.driversSpread(), LeastDriverSpread));
        if (!fit.fit())
            return out;
    }
    out.fitted = true;

    // The places a car costs over its own drives when its term is `term`
    // instead of `base`.
    auto placesCost = [&](int car, double term, double base) {
        double sum = 0.0;
        int drives = 0;
        for (const Heat& heat : heats)
            for (std::size_t i = 0; i < heat.size(); ++i)
                if (heat[i].car == car) {
                    const double driver = fit.driver(heat[i].driver);
                    sum += expectedPlace(fit, heat, i, driver + term) - expectedPlace(fit, heat, i, driver + base);
                    ++drives;
                }
        return drives > 0 ? sum / drives : 0.0;
    };
    // A car against the mean of `others`: its term's distance and that
    // distance's standard error.
    auto contrast = [&](int car, const std::vector<int>& others) {
        const double share = 1.0 / static_cast<double>(others.size());
        double base = 0.0;
        double variance = fit.carCovariance(car, car);
        for (int o : others) {
            base += share * fit.car(o);
            variance -= 2 * share * fit.carCovariance(car, o);
            for (int p : others)
                variance += share * share * fit.carCovariance(o, p);
        }
        return std::pair{base, std::sqrt(std::max(variance, 0.0))};
    };
    auto without = [](std::vector<int> set, int car) {
        set.erase(std::remove(set.begin(), set.end(), car), set.end());
        return set;
    };
    // Cars are named one at a time, the clearest first, each against the cars
    // still unnamed, so that one slow car does not make the rest look fast.
    // Every step uses the simultaneous level for all cars driven.
    const double z = upperNormalQuantile(CarFalseVerdictRate / 2 / cars);
    std::vector<int> ordinary;
    for (int c = 0; c < cars; ++c)
        ordinary.push_back(c);
    std::vector<int> named;
    while (ordinary.size() >= 2) {
        int clearest = -1;
        double clearestZ = z;
        for (int c : ordinary) {
            const auto [base, error] = contrast(c, without(ordinary, c));
            const double distance = std::abs(fit.car(c) - base);
            if (error > 0.0 && distance / error > clearestZ) {
                clearest = c;
                clearestZ = distance / error;
            }
        }
        if (clearest < 0)
            break;
        named.push_back(clearest);
        ordinary = without(ordinary, clearest);
    }
    for (const auto& [number, index] : carIndex) {
        CarEffect& car = out.cars[static_cast<std::size_t>(number - 1)];
        std::vector<int> reference = without(ordinary, index);
        if (reference.empty()) // the one ordinary car left: against all the others
            for (int c = 0; c < cars; ++c)
                if (c != index)
                    reference.push_back(c);
        const auto [base, error] = contrast(index, reference);
        const double term = fit.car(index);
        car.effect = placesCost(index, term, base);
        car.low = placesCost(index, term + z * error, base);
        car.high = placesCost(index, term - z * error, base);
        if (std::find(named.begin(), named.end(), index) != named.end())
            car.verdict = term < base ? CarVerdict::Slower : CarVerdict::Faster;
    }

    // Each counted place less the effect of the car it was driven in.
    std::map<int, AdjustedStanding> adjusted;
    for (const std::vector<Drive>& heat : raced)
        for (const Drive& d : heat) {
            AdjustedStanding& row = adjusted[d.participant];
            row.participant = d.participant;
            ++row.drives;
            row.averagePlace += d.place;
            row.adjustedPlace += d.place - out.cars[static_cast<std::size_t>(d.car - 1)].effect;
        }
    for (auto& [participant, row] : adjusted) {
        row.averagePlace /= row.drives;
        row.adjustedPlace /= row.drives;
        out.adjusted.push_back(row);
    }
    // Places equal but for the fit's rounding are shared, in number order.
    auto key = [](const AdjustedStanding& row) { return std::llround(row.adjustedPlace * 1e6); };
    std::sort(out.adjusted.begin(), out.adjusted.end(), [&](const AdjustedStanding& a, const AdjustedStanding& b) {
        return key(a) != key(b) ? key(a) < key(b) : a.participant < b.participant;
    });
    for (std::size_t i = 0; i < out.adjusted.size(); ++i) {
        const bool sharesAbove = i > 0 && key(out.adjusted[i]) == key(out.adjusted[i - 1]);
        out.adjusted[i].place = sharesAbove ? out.adjusted[i - 1].place : static_cast<int>(i) + 1;
    }
    return out;
}

} // namespace tarvelon
