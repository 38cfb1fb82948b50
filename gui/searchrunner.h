#pragma once

#include "engine/day/meeting.h"
#include "engine/planning/improve.h"
#include "engine/planning/replan.h"
#include "engine/planning/restchoices.h"
#include "engine/planning/search.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <variant>
#include <vector>

namespace tarvelon {

// What a job hands back to the window, with the counts it ran for, the
// meeting it made (the one it was given when it changed nothing) and the
// report of its grid, built on the worker (empty when there is none to show).
struct SearchOutcome {
    GridParams params;
    SearchResult result;
    Meeting meeting;
    QStringList report;
};
// A grid along the trade-off between rest and the rest of the score, as the
// meeting it would make and its report.
struct RestOption {
    RestChoice choice;
    Meeting meeting;
    QStringList report;
};
struct ImproveOutcome {
    GridParams params;
    ImproveResult result;
    Meeting meeting;
    QStringList report;
    bool rest = false; // asked for "Отдых между заездами"
    // Where rest cost score or meetings: the grids to choose from, fewest drives in a row first.
    std::vector<RestOption> restOptions;
};
struct ReplanOutcome {
    ReplanResult result; // its params are those of the meeting after the change
    Meeting meeting;
    QStringList report;
    // Names typed for the newcomers, numbered from firstNewcomer; kept once the re-plan succeeds.
    QStringList newcomerNames;
    int firstNewcomer = 0;
    bool rest = false; // asked for "Отдых между заездами"
};
using JobOutcome = std::variant<SearchOutcome, ImproveOutcome, ReplanOutcome>;

// Runs one long engine job (a search or an improvement) on a worker thread so
// that the window keeps repainting; progress and the outcome come back queued
// to the thread that owns the runner. Whatever the job throws (no memory, a
// fault of the engine) comes back the same way instead of ending the program.
class SearchRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<JobOutcome(const std::atomic<bool>& stop, ProgressSink& sink)>;

    explicit SearchRunner(QObject* parent = nullptr);
    // Stops a job still running and waits for it, so that no worker outlives the windows.
    ~SearchRunner() override;

    // `startPosition` is what the bar shows now: only values that differ from it are passed on.
    // A worker that cannot be started ends the job with that failure.
    void start(Job job, std::int32_t startPosition);
    void requestStop();
    // From start until finished or failed has been emitted.
    bool isRunning() const { return running_; }
    // Blocks until the job has ended and its outcome has been delivered.
    void waitForFinished();

signals:
    // The job took the engine; one of finished and failed follows.
    void started();
    void progressChanged(int position);
    // Emitted on the runner's thread once the worker has been joined; one of the two ends every job.
    void finished(const tarvelon::JobOutcome& outcome);
    void failed(std::exception_ptr failure);

private:
    class QueuedSink;

    void deliverEnd();

    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    // Written by the worker before it ends, read after the join.
    JobOutcome outcome_;
    std::exception_ptr failure_;
};

} // namespace tarvelon
