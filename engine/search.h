#pragma once

#include "engine/grid.h"
#include "engine/random.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvelon {

// A progress indicator of range 0..1000; larger values show as full.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual std::int32_t position() const = 0;
    virtual void setPosition(std::int32_t value) = 0;
};

class NullProgress final : public ProgressSink {
public:
    std::int32_t position() const override { return position_; }
    void setPosition(std::int32_t value) override { position_ = value; }

private:
    std::int32_t position_ = 0;
};

inline constexpr const char* InvalidFloatingPointOperation = "Invalid floating point operation";

struct SearchResult {
    bool stopped = false;
    double gridsMade = 0.0;                // complete grids generated and scored
    std::optional<std::int64_t> bestScore; // of this run's winner; none when no grid was made
    std::optional<std::string> error;      // the search ended early on this failure
};

struct SearchOptions {
    int threads = 0;        // worker threads of the fast search; 0 for every hardware thread
    bool reference = false; // the one-thread search with fillRandom and scoreGrid, drawing from Random(seed)
};

// Owns the current and the best table and the generator for the life of the
// program, so that the best table of one run survives until the next.
class GridEngine {
public:
    GridEngine();

    HeatTable& grid() { return *grid_; }
    const HeatTable& grid() const { return *grid_; }
    HeatTable& bestGrid() { return *bestGrid_; }
    const HeatTable& bestGrid() const { return *bestGrid_; }

    // Every later run starts from this seed instead of a fresh one (tests).
    void useFixedSeed(std::uint64_t seed) { fixedSeed_ = seed; }

    // Generates ceil(T) random grids (none for T <= 0), keeps the first one of
    // the lowest score in bestGrid and finally copies it into grid. `stop`
    // is honoured between grids and inside a fill; a stopped search still
    // hands back the best grid made so far. Parameters must pass checkParams.
    // The sink is only ever called from the calling thread. With a fixed
    // seed the fast search's result does not depend on the number of threads.
    SearchResult findBestGrid(const GridParams& params, ProgressSink& sink,
                              const std::atomic<bool>* stop = nullptr, const SearchOptions& options = {});

private:
    SearchResult findBestGridByReference(const GridParams& params, std::uint64_t seed, ProgressSink& sink,
                                         const std::atomic<bool>* stop);

    std::unique_ptr<HeatTable> grid_;
    std::unique_ptr<HeatTable> bestGrid_;
    std::vector<std::unique_ptr<HeatTable>> workerTables_; // the fast search's, kept between runs
    Random random_;
    std::optional<std::uint64_t> fixedSeed_;
};

// The progress value after `made` of `tries` grids: made * 1000 / tries in
// extended precision, rounded half to even; none when it does not fit 64 bits.
std::optional<std::int64_t> progressValue(double made, double tries);

} // namespace tarvelon
