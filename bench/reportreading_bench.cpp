/*
 * Times readReport alone: the grid, the report text and its bytes are all made once, before the
 * measured loop.
 */
#include "base/reportfile.h"
#include "base/reportreading.h"
#include "engine/planning/report.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <memory>

namespace {

using namespace tarvelon;

// The largest report the program writes: 1000 heats of 40 cars, 1000
// participants in turn, so that the repeat and miss lists are long too.
void BM_ReadLargestReport(benchmark::State& state)
{
    const GridParams params = makeParams(1000, 40, 1000, 1);
    auto grid = std::make_unique<HeatTable>();
    for (int h = 1; h <= 1000; ++h) {
        // The step of 37 shares no factor with 1000, so the 40 participants of a heat are
        // distinct: heat 1 seats 1, 38, 75 and so on, and car 29 wraps round to 37. Heat 26 starts
        // at 1 again, so the same line-ups return every 25 heats.
        for (int c = 1; c <= 40; ++c)
            grid->at(h, c) = ((h - 1) * 40 + (c - 1) * 37) % 1000 + 1;
    }
    QStringList lines;
    for (const std::string& line : buildReport(params, *grid))
        lines << QString::fromStdString(line);
    const QByteArray bytes = reportFileBytes(lines);
    for (auto _ : state) {
        const ReportReading reading = readReport(bytes);
        if (!std::holds_alternative<ReadReport>(reading)) {
            state.SkipWithError("the report did not read back");
            return;
        }
        benchmark::DoNotOptimize(reading);
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ReadLargestReport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
