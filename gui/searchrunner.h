#pragma once

#include "engine/search.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace tarvelon {

// Runs one long engine job (a search or an improvement) on a worker thread so
// that the window keeps repainting; progress and the end come back queued to
// the thread that owns the runner.
class SearchRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(const std::atomic<bool>& stop, ProgressSink& sink)>;

    explicit SearchRunner(QObject* parent = nullptr);
    // Stops a job still running and waits for it, so that no worker outlives the windows.
    ~SearchRunner() override;

    // `startPosition` is what the bar shows now: a run only reports values that differ from it.
    void start(Job job, std::int32_t startPosition);
    void requestStop();
    bool isRunning() const { return worker_.joinable(); }
    // Blocks until the job has ended and its end has been delivered.
    void waitForFinished();

signals:
    void progressChanged(int position);
    void finished();

private:
    class QueuedSink;

    void deliverEnd();

    std::thread worker_;
    std::atomic<bool> stop_{false};
};

} // namespace tarvelon
