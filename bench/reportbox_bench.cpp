#include "base/reportfile.h"
#include "engine/planning/grid.h"
#include "engine/planning/report.h"
#include "gui/reportfiller.h"
#include "print/reportlayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <time.h>
#include <vector>

// What the interface thread pays to show the report of a large meeting: the
// whole report set at once, as the window did, against the filler's slices.
// The longest slice is what the event loop waits at most (longest_slice_ms).

namespace {

using namespace tarvelon;

// Heats of distinct participants drawn at random: the report's size (some
// 480 000 lines at 1000/40/500) is what matters here, not the seating rules.
HeatTable randomHeats(const GridParams& params)
{
    HeatTable table;
    std::mt19937 random(1);
    std::vector<std::int32_t> people(static_cast<std::size_t>(params.peoples));
    std::iota(people.begin(), people.end(), 1);
    for (int h = 1; h <= params.heats; ++h) {
        std::shuffle(people.begin(), people.end(), random);
        for (int c = 1; c <= params.cars; ++c)
            table.at(h, c) = people[static_cast<std::size_t>(c - 1)];
    }
    return table;
}

GridParams paramsOf(const benchmark::State& state)
{
    return makeParams(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                      static_cast<std::int32_t>(state.range(2)), 1);
}

void meetings(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"N", "M", "K"})->Args({1000, 40, 500})->Args({200, 40, 400})->Unit(benchmark::kMillisecond);
}

// The worker's share: the lines and their conversion for the box.
void BM_ReportLines(benchmark::State& state)
{
    const GridParams params = paramsOf(state);
    const auto table = std::make_unique<HeatTable>(randomHeats(params));
    qsizetype lines = 0;
    for (auto _ : state)
        lines = reportLinesOf(params, *table).size();
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReportLines)->Apply(meetings);

// Cutting the report into pages for printing and the PDF export, which the
// interface thread does: 90 columns and 62 rows, about an A4 page.
void BM_PaginateReport(benchmark::State& state)
{
    const QStringList lines = reportLinesOf(paramsOf(state), randomHeats(paramsOf(state)));
    qsizetype pages = 0;
    for (auto _ : state)
        pages = paginate(lines, 90, 62).size();
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PaginateReport)->Apply(meetings)->Args({1000, 4, 1000});

// The whole report into the box in one go: the event loop waits all of it.
void BM_SetAtOnce(benchmark::State& state)
{
    const QStringList lines = reportLinesOf(paramsOf(state), randomHeats(paramsOf(state)));
    QPlainTextEdit box;
    box.resize(800, 600);
    box.show();
    for (auto _ : state) {
        box.setPlainText(lines.join(u'\n'));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SetAtOnce)->Apply(meetings);

// This thread's processor time in milliseconds: on a busy machine the wall
// clock also counts the time other programs had.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// By slices, with the events between them handled as the window's loop would.
void BM_FillBySlices(benchmark::State& state)
{
    const QStringList lines = reportLinesOf(paramsOf(state), randomHeats(paramsOf(state)));
    QPlainTextEdit box;
    box.resize(800, 600);
    box.show();
    ReportFiller filler(box);
    qint64 longest = 0;
    double longestWork = 0;
    int slices = 0;
    const auto measure = [&](auto&& step) {
        QElapsedTimer wall;
        wall.start();
        const double start = threadMilliseconds();
        step();
        longest = std::max(longest, wall.elapsed());
        longestWork = std::max(longestWork, threadMilliseconds() - start);
        ++slices;
    };
    for (auto _ : state) {
        measure([&] { filler.fill(lines); });
        while (filler.isFilling())
            measure([] { QApplication::processEvents(); });
    }
    state.counters["longest_slice_ms"] = static_cast<double>(longest);
    state.counters["longest_slice_cpu_ms"] = longestWork;
    state.counters["slices"] = static_cast<double>(slices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FillBySlices)->Apply(meetings);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
