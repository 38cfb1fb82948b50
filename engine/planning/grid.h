#pragma once

#include "engine/failure.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelon {

// Table limits: heats are rows, cars are columns, both counted from 1.
inline constexpr int MaxHeats = 1000;
inline constexpr int MaxCars = 40;
// Above this the pair lists of the score and the report grow past anything
// a meeting needs (and past memory for a few thousand participants).
inline constexpr int MaxPeoples = 1000;
// A double counter stops growing at 2^53, so a larger tries value never ends.
inline constexpr double MaxTries = 9007199254740992.0;

struct GridParams {
    std::int32_t peoples = 0;   // N
    std::int32_t cars = 0;      // M
    std::int32_t heats = 0;     // K
    double tries = 0.0;         // T
    std::int32_t seatsEach = 0; // R = (K * M) div N
    std::int32_t carCap = 0;    // C = (K + N - 1) div N
};

// R and C with truncating division in 64 bits, so no product overflows;
// a zero divisor gives 0.
std::int32_t deriveSeatsEach(std::int32_t peoples, std::int32_t cars, std::int32_t heats);
std::int32_t deriveCarCap(std::int32_t peoples, std::int32_t heats);

GridParams makeParams(std::int32_t peoples, std::int32_t cars, std::int32_t heats, double tries);

// The refusal of more cars than participants; the window checks this before
// anything else, the engine again with the other limits.
inline constexpr const char* MoreCarsThanPeoples = "Число машин не может быть больше числа участников!";

// Why the engine cannot run a parameter set (Failure::Kind::Refused), or
// nothing when it can. Every participant must get the same number of seats
// (K * M a multiple of N); a heat count beyond 2 * N still passes.
std::optional<Failure> checkParams(const GridParams& params);

// The heat counts a meeting is offered: those that let every participant
// drive equally often (K * M a multiple of N), from 1 up to 2 * N but never
// past the table. None for fewer than one participant.
std::vector<std::int32_t> heatCountsFor(std::int32_t peoples, std::int32_t cars);

// Why no grid has K heats, or nothing when one does: K from 1 up to the
// table with K * M a multiple of N (the window offers fewer, heatCountsFor);
// for parameters that pass checkParams.
std::optional<Failure> checkHeatCount(const GridParams& params);

// Participant numbers by heat and car; 0 is an empty seat.
class HeatTable {
public:
    std::int32_t& at(int heat, int car) { return cells_[index(heat, car)]; }
    std::int32_t at(int heat, int car) const { return cells_[index(heat, car)]; }
    // Cars 0..MaxCars of one heat; car 0 is never used.
    std::int32_t* row(int heat) { return &cells_[index(heat, 0)]; }
    const std::int32_t* row(int heat) const { return &cells_[index(heat, 0)]; }

    // Rows 1..heats, columns 1..cars only; the rest keeps what it held.
    void clear(int heats, int cars);
    void copyFrom(const HeatTable& other, int heats, int cars);

    static constexpr int Stride = MaxCars + 1;

private:
    static constexpr std::size_t index(int heat, int car)
    {
        return static_cast<std::size_t>(heat) * Stride + static_cast<std::size_t>(car);
    }
    std::array<std::int32_t, (MaxHeats + 1) * Stride> cells_{};
};

// Rows and columns that a run with these parameters touches, clamped to the table.
int usedHeats(const GridParams& params);
int usedCars(const GridParams& params);

} // namespace tarvelon
