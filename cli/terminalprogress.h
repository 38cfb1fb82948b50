#pragma once

#include "engine/progress.h"

#include <QString>

#include <chrono>
#include <cstdio>

// A one-line progress bar with the rate and the time left, redrawn in place
// on a terminal's standard error.
class TerminalProgress final : public tarvelon::ProgressSink {
public:
    TerminalProgress(std::FILE* out, double tries);

    std::int32_t position() const override { return position_; }
    void setPosition(std::int32_t value) override;
    // Ends the line so that later messages start on a fresh one.
    void finish();

private:
    std::FILE* out_;
    double tries_;
    std::int32_t position_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

