#pragma once

#include "base/reportfile.h"

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace tarvelon::testing {

// The real atomic file with one fault put in on the way, as a failing disk
// or folder would put it.
class FaultyTarget final : public ReportTarget {
public:
    enum class Fault {
        RefusedOpen,  // a folder that takes no new file
        ShortWrite,   // a full disk: only the first half fits, and says so
        ErrorMidway,  // the first half is written, then the device fails
        FailedCommit, // the bytes cannot be flushed or put in place
    };

    FaultyTarget(const QString& path, Fault fault) : real_(atomicFileTarget(path)), fault_(fault) {}

    static ReportTargetFactory factory(Fault fault)
    {
        return [fault](const QString& path) { return std::make_unique<FaultyTarget>(path, fault); };
    }

    bool open() override { return fault_ != Fault::RefusedOpen && real_->open(); }
    qint64 write(const QByteArray& bytes) override
    {
        if (fault_ == Fault::ShortWrite)
            return real_->write(bytes.left(bytes.size() / 2));
        if (fault_ == Fault::ErrorMidway) {
            real_->write(bytes.left(bytes.size() / 2));
            return -1;
        }
        return real_->write(bytes);
    }
    bool commit() override { return fault_ != Fault::FailedCommit && real_->commit(); }

private:
    std::unique_ptr<ReportTarget> real_;
    Fault fault_;
};

// A real write error that stops root too: the process may not grow a file
// past `bytes`, and the signal that would announce it is ignored, so the
// write itself fails (EFBIG) part of the way through.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

} // namespace tarvelon::testing
