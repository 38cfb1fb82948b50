#include "gui/searchrunner.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace tarvelon {

class SearchRunner::QueuedSink final : public ProgressSink {
public:
    QueuedSink(SearchRunner* runner, std::int32_t start)
        : runner_(runner)
        , position_(start)
    {
    }

    std::int32_t position() const override { return position_; }

    void setPosition(std::int32_t value) override
    {
        // An improvement reports on the clock, often the same value again.
        if (value == position_)
            return;
        position_ = value;
        QMetaObject::invokeMethod(
            runner_, [runner = runner_, value] { emit runner->progressChanged(value); }, Qt::QueuedConnection);
    }

private:
    SearchRunner* runner_;
    std::int32_t position_; // only the worker reads and writes it
};

SearchRunner::SearchRunner(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("SearchRunner"));
}

SearchRunner::~SearchRunner()
{
    requestStop();
    if (worker_.joinable())
        worker_.join();
}

void SearchRunner::start(Job job, std::int32_t startPosition)
{
    Q_ASSERT(!isRunning());
    stop_ = false;
    failure_ = nullptr;
    running_ = true;
    emit started();
    try {
        worker_ = std::thread([this, job = std::move(job), startPosition] {
            try {
                QueuedSink sink(this, startPosition);
                outcome_ = job(stop_, sink);
            } catch (...) {
                failure_ = std::current_exception();
            }
            QMetaObject::invokeMethod(this, &SearchRunner::deliverEnd, Qt::QueuedConnection);
        });
    } catch (...) {
        // Reported like a job that failed at once, so that the caller has one road for every end.
        failure_ = std::current_exception();
        QMetaObject::invokeMethod(this, &SearchRunner::deliverEnd, Qt::QueuedConnection);
    }
}

void SearchRunner::requestStop()
{
    stop_ = true;
}

void SearchRunner::deliverEnd()
{
    if (!running_)
        return; // already delivered by waitForFinished
    if (worker_.joinable())
        worker_.join();
    running_ = false;
    if (failure_)
        emit failed(std::exchange(failure_, nullptr));
    else
        emit finished(outcome_);
}

void SearchRunner::waitForFinished()
{
    if (!running_)
        return;
    if (worker_.joinable())
        worker_.join();
    // Progress posted before the end must not arrive after it.
    QCoreApplication::sendPostedEvents(this);
    deliverEnd();
}

} // namespace tarvelon
