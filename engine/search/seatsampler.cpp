#include "engine/search/seatsampler.h"

#include "engine/progress.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tarvelon {

namespace detail {

// Grids in progress at once on the small-grid path: two run about 1.5 times
// as fast as one, three run out of registers.
inline constexpr std::size_t SeatLanes = 2;

// A grid in the making on the small-grid path, kept from one call to the
// next so that an attempt in progress carries on.
struct SeatLane {
    std::array<std::uint64_t, SeatSamplerPlan::MaxSmallWords> free{};
    std::array<std::uint64_t, SeatSamplerPlan::MaxSmallWords> acceptable{};
    std::int32_t participant = 0; // 0 before the first attempt
    std::int32_t seat = 0;
    std::size_t takenCount = 0;
    std::array<std::uint16_t, 64 * SeatSamplerPlan::MaxSmallWords> taken{}; // participant by participant
    std::array<std::int32_t, MaxCars + 1> drives{};                         // of the participant being seated
};

// Heats per block of the large-grid counts: a pick walks the blocks, then the heats of one block.
inline constexpr int HeatsPerBlock = 16;

// Beyond this many words of cells the kept counts beat the word pass.
inline constexpr std::size_t MaxWordPassWords = 40;

struct SeatScratch {
    std::array<SeatLane, SeatLanes> lanes;
    // For mid-size grids.
    std::vector<std::uint64_t> free;       // plus one spare word
    std::vector<std::uint64_t> acceptable; // for the participant being seated, plus one spare word
    // For larger grids, kept as counts so that a seat costs a walk over
    // blocks of heats instead of passes over every cell.
    std::vector<std::uint64_t> freeCars;         // by heat: the free cars as bits, car c at bit c - 1
    std::vector<std::uint64_t> heatTakenBy;      // by heat: the mark of the participant last seated in it
    std::vector<std::int32_t> freeInBlock;       // free cells by block of heats
    std::vector<std::int32_t> freeInBlockCar;    // free cells by block and car, (M + 1) to a block
    std::vector<std::int32_t> acceptableInBlock; // for the participant being seated
    std::vector<std::int32_t> heatsTaken;        // of the participant being seated
    // Both: of the participant being seated, by car.
    std::vector<std::int32_t> drives;
    std::uint64_t participantMark = 0; // one more for every participant seated, never reused
    std::uint64_t giveUpLimit = 0;    // of the call under way; 0 for none
    std::uint64_t seatLimit = 0;      // seats of grids given up, of the call under way; 0 for none
    std::uint64_t seatsGivenUp = 0;   // seats placed in the grids given up during the call under way
};

} // namespace detail

namespace {

// Restores the caller's generator from a local copy that the compiler can
// keep in registers while the seats are drawn.
class LocalRandom {
public:
    explicit LocalRandom(Random& shared)
        : shared_(shared)
        , local_(shared)
    {
    }
    ~LocalRandom() { shared_ = local_; }
    LocalRandom(const LocalRandom&) = delete;
    LocalRandom& operator=(const LocalRandom&) = delete;

    Random& get() { return local_; }

private:
    Random& shared_;
    Random local_;
};

using detail::SeatLane;
using detail::SeatScratch;

// Rounds of seats, one for each lane, between looks at the stop flag.
constexpr unsigned RoundsBetweenStopChecks = 64;

// Whether `rng` says the seat with `total` acceptable cells gives the grid up.
bool seatGivesUp(const SeatSamplerPlan& plan, int total, Random& rng)
{
    return total == 0 || rng.next() < plan.giveUpBelow(total);
}

// A uniform pick among the `total` acceptable cells of a few words, whose
// set bits number `inWord` each. The word is found without branches: which
// word a random rank falls into is as unpredictable as the rank itself; and
// with fixed indices only, the words can stay in registers.
template <class Bits, std::size_t Words>
std::size_t pickCell(const std::array<std::uint64_t, Words>& acceptable, const std::array<int, Words>& inWord,
                     int total, Random& random)
{
    const auto rank = static_cast<std::uint64_t>(random.below(static_cast<std::uint32_t>(total)));
    // Masks instead of conditions, or the compiler brings the branches back.
    std::uint64_t w = 0;
    std::uint64_t before = 0;
    std::uint64_t upTo = 0;
    std::uint64_t word = acceptable[0];
#pragma GCC unroll 8
    for (std::size_t i = 0; i + 1 < Words; ++i) {
        upTo += static_cast<std::uint64_t>(inWord[i]);
        const std::uint64_t past = 0 - static_cast<std::uint64_t>(rank >= upTo);
        w -= past;
        before = (before & ~past) | (upTo & past);
        word = (word & ~past) | (acceptable[i + 1] & past);
    }
    return w * 64 + static_cast<std::size_t>(Bits::select(word, static_cast<int>(rank - before)));
}

// The part of a lane the compiler can hold in registers while seats are drawn;
// the free cells are only read when the next participant starts, and stay in memory.
template <std::size_t Words>
struct LaneInRegisters {
    std::array<std::uint64_t, Words> acceptable;
    std::int32_t participant;
    std::int32_t seat;
    std::size_t takenCount;
};

// Small grids (at most SeatSamplerPlan::MaxSmallWords words of cells), `Lanes`
// grids in progress at once, seat by seat in turn. The grid is written only
// once a lane is complete.
template <class Bits, std::size_t Words, std::size_t Lanes>
bool fillSmallGrid(const SeatSamplerPlan& plan, SeatScratch& scratch, HeatTable& grid, Random& random,
                   const std::atomic<bool>* stop, std::uint64_t& giveUps)
{
    const GridParams& params = plan.params();
    const std::int32_t peoples = params.peoples;
    const std::int32_t seatsEach = params.seatsEach;
    const std::int32_t carCap = params.carCap;
    const bool capIsOne = carCap == 1;
    const int neverGivesUpFrom = plan.neverGivesUpFrom();
    const std::uint64_t* const keepAfterTaking = plan.keepAfterTaking();
    std::array<std::uint64_t, Words> allCells{};
    std::copy_n(plan.allCells(), Words, allCells.begin());
    LocalRandom localRandom(random);
    Random& rng = localRandom.get();

    auto startOver = [&](LaneInRegisters<Words>& lane, SeatLane& memory) {
        std::copy_n(allCells.begin(), Words, memory.free.begin());
        lane.acceptable = allCells;
        lane.participant = 1;
        lane.seat = 0;
        lane.takenCount = 0;
        if (!capIsOne)
            std::fill_n(memory.drives.begin(), params.cars + 1, 0);
    };

    std::array<LaneInRegisters<Words>, Lanes> lanes{};
    for (std::size_t i = 0; i < Lanes; ++i) {
        SeatLane& memory = scratch.lanes[i];
        if (memory.participant == 0) {
            startOver(lanes[i], memory);
            continue;
        }
        std::copy_n(memory.acceptable.begin(), Words, lanes[i].acceptable.begin());
        lanes[i].participant = memory.participant;
        lanes[i].seat = memory.seat;
        lanes[i].takenCount = memory.takenCount;
    }
    auto keepLanes = [&] {
        for (std::size_t i = 0; i < Lanes; ++i) {
            SeatLane& memory = scratch.lanes[i];
            std::copy_n(lanes[i].acceptable.begin(), Words, memory.acceptable.begin());
            memory.participant = lanes[i].participant;
            memory.seat = lanes[i].seat;
            memory.takenCount = lanes[i].takenCount;
        }
    };

    // One seat of one lane; true when that completes the lane's grid.
    auto drawSeat = [&](LaneInRegisters<Words>& lane, SeatLane& memory) {
        std::array<int, Words> inWord{};
        int total = 0;
#pragma GCC unroll 8
        for (std::size_t w = 0; w < Words; ++w) {
            inWord[w] = Bits::count(lane.acceptable[w]);
            total += inWord[w];
        }
        if (total < neverGivesUpFrom && seatGivesUp(plan, total, rng)) {
            ++giveUps;
            scratch.seatsGivenUp += lane.takenCount;
            startOver(lane, memory);
            return false;
        }

        const std::size_t cell = pickCell<Bits, Words>(lane.acceptable, inWord, total, rng);
        memory.taken[lane.takenCount++] = static_cast<std::uint16_t>(cell);
        memory.free[cell / 64] &= ~(std::uint64_t{1} << (cell % 64));
        const std::uint64_t* keep = keepAfterTaking + cell * Words;
#pragma GCC unroll 8
        for (std::size_t w = 0; w < Words; ++w)
            lane.acceptable[w] &= keep[w];
        if (!capIsOne) {
            const int car = plan.carOf(cell);
            if (++memory.drives[static_cast<std::size_t>(car)] == carCap) {
                const std::uint64_t* carCells = plan.carCells(car);
#pragma GCC unroll 8
                for (std::size_t w = 0; w < Words; ++w)
                    lane.acceptable[w] &= ~carCells[w];
            }
        }
        if (++lane.seat == seatsEach) {
            lane.seat = 0;
            if (++lane.participant > peoples)
                return true;
            std::copy_n(memory.free.begin(), Words, lane.acceptable.begin());
            if (!capIsOne)
                std::fill_n(memory.drives.begin(), params.cars + 1, 0);
        }
        return false;
    };

    auto writeGrid = [&](const SeatLane& memory, std::size_t takenCount) {
        // A grid with an empty seat left needs the rest of its rectangle cleared.
        if (takenCount < static_cast<std::size_t>(params.heats) * static_cast<std::size_t>(params.cars))
            grid.clear(params.heats, params.cars);
        std::size_t next = 0;
        for (std::int32_t p = 1; p <= peoples; ++p) {
            for (std::int32_t seat = 0; seat < seatsEach; ++seat) {
                const std::size_t cell = memory.taken[next++];
                grid.row(plan.heatOf(cell))[plan.carOf(cell)] = p;
            }
        }
    };

    for (unsigned round = 1;; ++round) {
#pragma GCC unroll 2
        for (std::size_t i = 0; i < Lanes; ++i) {
            if (drawSeat(lanes[i], scratch.lanes[i])) {
                writeGrid(scratch.lanes[i], lanes[i].takenCount);
                startOver(lanes[i], scratch.lanes[i]);
                keepLanes();
                return true;
            }
        }
        if (round % RoundsBetweenStopChecks == 0 &&
            (stopRequested(stop) || (scratch.giveUpLimit != 0 && giveUps >= scratch.giveUpLimit) ||
             (scratch.seatLimit != 0 && scratch.seatsGivenUp >= scratch.seatLimit))) {
            keepLanes();
            return false;
        }
    }
}

// Mid-size grids, one at a time, on scratch allocated once, writing the grid
// as it goes: bit sets over every cell, counted and masked word by word.
template <class Bits>
bool fillByWordPass(const SeatSamplerPlan& plan, SeatScratch& scratch, HeatTable& grid, Random& random,
                    const std::atomic<bool>* stop, std::uint64_t& giveUps)
{
    const GridParams& params = plan.params();
    const std::size_t words = plan.words();
    std::uint64_t* const free = scratch.free.data();
    std::uint64_t* const acceptable = scratch.acceptable.data();

    for (;;) {
        if (stopRequested(stop))
            return false;
        grid.clear(params.heats, params.cars);
        std::copy_n(plan.allCells(), words + 1, free);
        bool gaveUp = false;
        std::uint64_t placed = 0;
        for (std::int32_t p = 1; p <= params.peoples && !gaveUp; ++p) {
            if (stopRequested(stop))
                return false;
            std::copy_n(free, words + 1, acceptable);
            std::fill(scratch.drives.begin(), scratch.drives.end(), 0);
            for (std::int32_t seat = 0; seat < params.seatsEach; ++seat) {
                int total = 0;
                for (std::size_t w = 0; w < words; ++w)
                    total += Bits::count(acceptable[w]);
                if (total < plan.neverGivesUpFrom() && seatGivesUp(plan, total, random)) {
                    gaveUp = true;
                    break;
                }

                int rank = static_cast<int>(random.below(static_cast<std::uint32_t>(total)));
                std::size_t w = 0;
                for (int inWord = Bits::count(acceptable[0]); rank >= inWord; inWord = Bits::count(acceptable[++w]))
                    rank -= inWord;
                const std::size_t cell = w * 64 + static_cast<std::size_t>(Bits::select(acceptable[w], rank));
                const int heat = plan.heatOf(cell);
                const int car = plan.carOf(cell);
                grid.at(heat, car) = p;
                ++placed;
                free[w] &= ~(std::uint64_t{1} << (cell % 64));

                // Nobody drives twice in one heat, nor any car past the cap.
                const std::size_t first = plan.heatFirstWord(heat);
                acceptable[first] &= ~plan.heatMaskLow(heat);
                acceptable[first + 1] &= ~plan.heatMaskHigh(heat);
                if (++scratch.drives[static_cast<std::size_t>(car)] == params.carCap) {
                    const std::uint64_t* carCells = plan.carCells(car);
                    for (std::size_t i = 0; i < words; ++i)
                        acceptable[i] &= ~carCells[i];
                }
            }
        }
        if (!gaveUp)
            return true;
        scratch.seatsGivenUp += placed;
        if (++giveUps == scratch.giveUpLimit || (scratch.seatLimit != 0 && scratch.seatsGivenUp >= scratch.seatLimit))
            return false;
    }
}

// Large grids, one at a time, on scratch allocated once, writing the grid as
// it goes. The same seats as the word pass: the same number of acceptable
// cells, so the same draws, and the rank-th of them in the same order, heat
// by heat and car by car; only the counting is kept up to date by blocks of
// heats instead of done again over every cell. Slower than the word pass on
// grids of a few words, several times faster on the largest.
template <class Bits>
bool fillByCounts(const SeatSamplerPlan& plan, SeatScratch& scratch, HeatTable& grid, Random& random,
                  const std::atomic<bool>* stop, std::uint64_t& giveUps)
{
    using detail::HeatsPerBlock;
    const GridParams& params = plan.params();
    const int heats = params.heats;
    const int cars = params.cars;
    const int blocks = (heats + HeatsPerBlock - 1) / HeatsPerBlock;
    const std::size_t carStride = static_cast<std::size_t>(cars) + 1;
    const std::uint64_t allCars = (std::uint64_t{1} << cars) - 1; // cars <= MaxCars < 64
    std::uint64_t* const freeCars = scratch.freeCars.data();
    std::uint64_t* const heatTakenBy = scratch.heatTakenBy.data();
    std::int32_t* const freeInBlock = scratch.freeInBlock.data();
    std::int32_t* const freeInBlockCar = scratch.freeInBlockCar.data();
    std::int32_t* const acceptableInBlock = scratch.acceptableInBlock.data();
    std::int32_t* const heatsTaken = scratch.heatsTaken.data();
    std::int32_t* const drives = scratch.drives.data();
    const auto blockOf = [](int heat) { return (heat - 1) / HeatsPerBlock; };

    for (;;) {
        if (stopRequested(stop))
            return false;
        grid.clear(heats, cars);
        std::fill_n(freeCars + 1, heats, allCars);
        for (int b = 0; b < blocks; ++b) {
            const int heatsInBlock = std::min(HeatsPerBlock, heats - b * HeatsPerBlock);
            freeInBlock[b] = heatsInBlock * cars;
            std::fill_n(freeInBlockCar + static_cast<std::size_t>(b) * carStride, carStride, heatsInBlock);
        }
        int freeTotal = heats * cars;
        bool gaveUp = false;
        std::uint64_t placed = 0;
        for (std::int32_t p = 1; p <= params.peoples && !gaveUp; ++p) {
            if (stopRequested(stop))
                return false;
            const std::uint64_t mark = ++scratch.participantMark;
            std::copy_n(freeInBlock, blocks, acceptableInBlock);
            int total = freeTotal;
            std::uint64_t capped = 0;
            int taken = 0;
            std::fill_n(drives, carStride, 0);
            for (std::int32_t seat = 0; seat < params.seatsEach; ++seat) {
                if (total < plan.neverGivesUpFrom() && seatGivesUp(plan, total, random)) {
                    gaveUp = true;
                    break;
                }

                int rank = static_cast<int>(random.below(static_cast<std::uint32_t>(total)));
                int block = 0;
                while (rank >= acceptableInBlock[block])
                    rank -= acceptableInBlock[block++];
                int heat = block * HeatsPerBlock + 1;
                std::uint64_t open = 0;
                int inHeat = 0;
                for (;; ++heat) {
                    // A heat of p's own counts as none open; a mask, since which heats are p's is unpredictable.
                    const std::uint64_t own = 0 - static_cast<std::uint64_t>(heatTakenBy[heat] == mark);
                    open = freeCars[heat] & ~capped & ~own;
                    inHeat = Bits::count(open);
                    if (rank < inHeat)
                        break;
                    rank -= inHeat;
                }
                const int car = 1 + Bits::select(open, rank);
                const std::uint64_t carBit = std::uint64_t{1} << (car - 1);
                grid.at(heat, car) = p;
                ++placed;

                // Nobody drives twice in one heat: the heat's acceptable cells, this one among them, go.
                total -= inHeat;
                acceptableInBlock[block] -= inHeat;
                heatTakenBy[heat] = mark;
                heatsTaken[taken++] = heat;
                freeCars[heat] &= ~carBit;
                --freeInBlock[block];
                --freeInBlockCar[static_cast<std::size_t>(block) * carStride + static_cast<std::size_t>(car)];
                --freeTotal;

                // Nor any car past the cap: its free cells in the heats still open to p go.
                if (++drives[car] == params.carCap) {
                    capped |= carBit;
                    for (int b = 0; b < blocks; ++b) {
                        const std::int32_t inCar =
                            freeInBlockCar[static_cast<std::size_t>(b) * carStride + static_cast<std::size_t>(car)];
                        acceptableInBlock[b] -= inCar;
                        total -= inCar;
                    }
                    // Those in p's own heats were never acceptable: they come back.
                    for (int i = 0; i < taken; ++i) {
                        const int own = heatsTaken[i];
                        const auto stillFree = static_cast<std::int32_t>((freeCars[own] >> (car - 1)) & 1);
                        acceptableInBlock[blockOf(own)] += stillFree;
                        total += stillFree;
                    }
                }
            }
        }
        if (!gaveUp)
            return true;
        scratch.seatsGivenUp += placed;
        if (++giveUps == scratch.giveUpLimit || (scratch.seatLimit != 0 && scratch.seatsGivenUp >= scratch.seatLimit))
            return false;
    }
}

#define TARVELON_FILL_ARGS                                                                                           \
    const SeatSamplerPlan &plan, SeatScratch &scratch, HeatTable &grid, Random &random,                           \
        const std::atomic<bool> *stop, std::uint64_t &giveUps
#define TARVELON_FILL_CALL plan, scratch, grid, random, stop, giveUps

// Everything a wrapper calls is folded into it, so that the bit functions
// reach the inner loop.
template <std::size_t Words>
__attribute__((flatten)) bool portableSmallGrid(TARVELON_FILL_ARGS)
{
    return fillSmallGrid<PortableBits, Words, detail::SeatLanes>(TARVELON_FILL_CALL);
}

__attribute__((flatten)) bool portableWordPass(TARVELON_FILL_ARGS)
{
    return fillByWordPass<PortableBits>(TARVELON_FILL_CALL);
}

__attribute__((flatten)) bool portableCounts(TARVELON_FILL_ARGS)
{
    return fillByCounts<PortableBits>(TARVELON_FILL_CALL);
}

detail::SeatFillFunction portableFill(std::size_t words)
{
    switch (words) {
    case 1: return portableSmallGrid<1>;
    case 2: return portableSmallGrid<2>;
    case 3: return portableSmallGrid<3>;
    case 4: return portableSmallGrid<4>;
    case 5: return portableSmallGrid<5>;
    case 6: return portableSmallGrid<6>;
    default: return words > detail::MaxWordPassWords ? portableCounts : portableWordPass;
    }
}

#if TARVELON_BIT_INSTRUCTIONS
template <std::size_t Words>
TARVELON_PROCESSOR_CODE bool processorSmallGrid(TARVELON_FILL_ARGS)
{
    return fillSmallGrid<ProcessorBits, Words, detail::SeatLanes>(TARVELON_FILL_CALL);
}

TARVELON_PROCESSOR_CODE bool processorWordPass(TARVELON_FILL_ARGS)
{
    return fillByWordPass<ProcessorBits>(TARVELON_FILL_CALL);
}

TARVELON_PROCESSOR_CODE bool processorCounts(TARVELON_FILL_ARGS)
{
    return fillByCounts<ProcessorBits>(TARVELON_FILL_CALL);
}

detail::SeatFillFunction processorFill(std::size_t words)
{
    switch (words) {
    case 1: return processorSmallGrid<1>;
    case 2: return processorSmallGrid<2>;
    case 3: return processorSmallGrid<3>;
    case 4: return processorSmallGrid<4>;
    case 5: return processorSmallGrid<5>;
    case 6: return processorSmallGrid<6>;
    default: return words > detail::MaxWordPassWords ? processorCounts : processorWordPass;
    }
}
#endif

#undef TARVELON_FILL_ARGS
#undef TARVELON_FILL_CALL

} // namespace

SeatSamplerFill::SeatSamplerFill(const SeatSamplerPlan& plan, BitInstructions wanted)
    : plan_(plan)
    , scratch_(std::make_unique<detail::SeatScratch>())
{
    static_assert(SeatSamplerPlan::MaxSmallWords == 6, "the kernels above cover 1 to 6 words");
    fill_ = portableFill(plan.words());
#if TARVELON_BIT_INSTRUCTIONS
    if (wanted == BitInstructions::Processor && processorBitsWorthUsing()) {
        fill_ = processorFill(plan.words());
        instructions_ = BitInstructions::Processor;
    }
#else
    (void)wanted;
#endif
    if (plan.words() > SeatSamplerPlan::MaxSmallWords && plan.words() <= detail::MaxWordPassWords) {
        scratch_->free.resize(plan.words() + 1);
        scratch_->acceptable.resize(plan.words() + 1);
        scratch_->drives.resize(static_cast<std::size_t>(std::max(plan.params().cars, 0)) + 1);
    } else if (plan.words() > detail::MaxWordPassWords) {
        const GridParams& params = plan.params();
        const auto heats = static_cast<std::size_t>(std::max(params.heats, 0));
        const auto cars = static_cast<std::size_t>(std::max(params.cars, 0));
        const std::size_t blocks = (heats + detail::HeatsPerBlock - 1) / detail::HeatsPerBlock;
        scratch_->freeCars.resize(heats + 1);
        scratch_->heatTakenBy.assign(heats + 1, 0);
        scratch_->freeInBlock.resize(blocks);
        scratch_->freeInBlockCar.resize(blocks * (cars + 1));
        scratch_->acceptableInBlock.resize(blocks);
        scratch_->heatsTaken.resize(heats);
        scratch_->drives.resize(cars + 1);
    }
}

SeatSamplerFill::~SeatSamplerFill() = default;

void SeatSamplerFill::restart()
{
    for (auto& lane : scratch_->lanes)
        lane.participant = 0;
}

bool SeatSamplerFill::fill(HeatTable& grid, Random& random, const std::atomic<bool>* stop,
                           std::uint64_t* freshStarts, std::uint64_t giveUpLimit, std::uint64_t seatLimit)
{
    scratch_->giveUpLimit = giveUpLimit;
    scratch_->seatLimit = seatLimit;
    scratch_->seatsGivenUp = 0;
    if (stopRequested(stop))
        return false;
    const GridParams& params = plan_.params();
    if (params.seatsEach <= 0 || params.peoples <= 0) {
        // Nobody to seat: the grid is its cleared rectangle.
        grid.clear(std::max(params.heats, 0), std::max(params.cars, 0));
        return true;
    }
    if (params.heats <= 0 || params.cars <= 0)
        return false; // seats to give but no cell to draw

    std::uint64_t giveUps = 0;
    const bool complete = fill_(plan_, *scratch_, grid, random, stop, giveUps);
    if (freshStarts)
        *freshStarts += giveUps;
    seatsGivenUp_ = scratch_->seatsGivenUp;
    return complete;
}

} // namespace tarvelon
