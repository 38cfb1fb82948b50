#include "gui/searchrunner.h"

#include <QCoreApplication>
#include <QMetaObject>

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
    worker_ = std::thread([this, job = std::move(job), startPosition] {
        QueuedSink sink(this, startPosition);
        outcome_ = job(stop_, sink);
        QMetaObject::invokeMethod(this, &SearchRunner::deliverEnd, Qt::QueuedConnection);
    });
}

void SearchRunner::requestStop()
{
    stop_ = true;
}

void SearchRunner::deliverEnd()
{
    if (!worker_.joinable())
        return; // already delivered by waitForFinished
    worker_.join();
    emit finished(outcome_);
}

void SearchRunner::waitForFinished()
{
    if (!worker_.joinable())
        return;
    worker_.join();
    // Progress posted before the end must not arrive after it.
    QCoreApplication::sendPostedEvents(this);
    emit finished(outcome_);
}

} // namespace tarvelon
