#pragma once

#include <atomic>
#include <cstdint>

namespace tarvelon {

// How a long engine job (a search, an improvement) shows how far it has got:
// a progress indicator of range 0..1000, larger values showing as full.
// Called only from the thread that runs the job.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual std::int32_t position() const = 0;
    virtual void setPosition(std::int32_t value) = 0;
    // The lowest score so far, from jobs that know one as they go.
    virtual void setBestScore(std::int64_t /*score*/) {}
};

class NullProgress final : public ProgressSink {
public:
    std::int32_t position() const override { return position_; }
    void setPosition(std::int32_t value) override { position_ = value; }

private:
    std::int32_t position_ = 0;
};

// Jobs take an optional stop flag that another thread raises; relaxed is
// enough, since the flag guards no data.
inline bool stopRequested(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace tarvelon
