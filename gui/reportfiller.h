#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>

class QPlainTextEdit;

namespace tarvelon {

// Puts a report into the report box a slice at a time, so that a long one
// does not hold the event loop: each slice stops once its time is used up.
// The box ends up as setPlainText would leave it (no undo step, not
// modified, caret at the start) and is read-only while it fills.
class ReportFiller : public QObject {
    Q_OBJECT
public:
    // Lines go in by the batch; a slice takes batches until `sliceTime` has passed.
    static constexpr int BatchLines = 2000;
    static constexpr std::chrono::milliseconds DefaultSliceTime{30};

    explicit ReportFiller(QPlainTextEdit& box, std::chrono::milliseconds sliceTime = DefaultSliceTime);

    // Tests shorten it to one batch a slice, so that any report of more than one batch fills by slices.
    void setSliceTime(std::chrono::milliseconds sliceTime) { sliceTime_ = sliceTime; }

    // Replaces the box's text with the lines, each ended by a line break but
    // the last; the first slice goes in at once. A fill still going is dropped.
    void fill(QStringList lines);
    // Puts the rest in now, for readers of the box that need all of it.
    void finishNow();
    bool isFilling() const { return filling_; }

signals:
    void filled();

private:
    void fillSlice();
    void insertBatch();
    void end();
    void dropOnForeignChange();

    QPlainTextEdit& box_;
    std::chrono::milliseconds sliceTime_;
    QStringList lines_;
    qsizetype next_ = 0;
    bool filling_ = false;
    bool inserting_ = false;
    bool wasReadOnly_ = false;
    QTimer nextSlice_;
};

} // namespace tarvelon
