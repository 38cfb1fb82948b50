#pragma once

#include "engine/search.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <variant>

namespace tarvelon {

// What a job hands back to the window, with the counts it ran for.
struct SearchOutcome {
    GridParams params;
    SearchResult result;
};
struct ImproveOutcome {
    GridParams params;
    ImproveResult result;
};
struct ReplanOutcome {
    ReplanResult result; // its params are those of the meeting after the change
};
using JobOutcome = std::variant<SearchOutcome, ImproveOutcome, ReplanOutcome>;

// Runs one long engine job (a search or an improvement) on a worker thread so
// that the window keeps repainting; progress and the outcome come back queued
// to the thread that owns the runner.
class SearchRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<JobOutcome(const std::atomic<bool>& stop, ProgressSink& sink)>;

    explicit SearchRunner(QObject* parent = nullptr);
    // Stops a job still running and waits for it, so that no worker outlives the windows.
    ~SearchRunner() override;

    // `startPosition` is what the bar shows now: only values that differ from it are passed on.
    void start(Job job, std::int32_t startPosition);
    void requestStop();
    bool isRunning() const { return worker_.joinable(); }
    // Blocks until the job has ended and its outcome has been delivered.
    void waitForFinished();

signals:
    void progressChanged(int position);
    // Emitted on the runner's thread once the worker has been joined.
    void finished(const tarvelon::JobOutcome& outcome);

private:
    class QueuedSink;

    void deliverEnd();

    std::thread worker_;
    std::atomic<bool> stop_{false};
    // Written by the worker before it ends, read after the join.
    JobOutcome outcome_;
};

} // namespace tarvelon
