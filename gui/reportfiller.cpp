#include "gui/reportfiller.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarvelon {

ReportFiller::ReportFiller(QPlainTextEdit& box, std::chrono::milliseconds sliceTime)
    : QObject(&box),
      box_(box),
      sliceTime_(sliceTime)
{
    setObjectName(QStringLiteral("ReportFiller"));
    nextSlice_.setSingleShot(true);
    nextSlice_.setInterval(0);
    connect(&nextSlice_, &QTimer::timeout, this, &ReportFiller::fillSlice);
    connect(box_.document(), &QTextDocument::contentsChange, this, &ReportFiller::dropOnForeignChange);
}

void ReportFiller::fill(QStringList lines)
{
    if (filling_)
        end();
    lines_ = std::move(lines);
    next_ = 0;
    filling_ = true;
    wasReadOnly_ = box_.isReadOnly();
    box_.setReadOnly(true);
    fillSlice();
}

void ReportFiller::finishNow()
{
    while (filling_ && next_ < lines_.size())
        insertBatch();
    if (filling_)
        end();
}

void ReportFiller::fillSlice()
{
    QElapsedTimer clock;
    clock.start();
    // At least one batch, so that a fill always gets on.
    do {
        insertBatch();
    } while (filling_ && next_ < lines_.size() && clock.elapsed() < sliceTime_.count());
    if (!filling_)
        return;
    if (next_ < lines_.size())
        nextSlice_.start();
    else
        end();
}

void ReportFiller::insertBatch()
{
    const qsizetype count = std::min<qsizetype>(BatchLines, lines_.size() - next_);
    QString text;
    // setPlainText for the first batch: it empties the box, its undo steps
    // and its modified mark, and puts the caret at the start.
    if (next_ > 0)
        text += u'\n';
    text += lines_.mid(next_, count).join(u'\n');
    const QScopedValueRollback<bool> ours(inserting_, true);
    QTextDocument* document = box_.document();
    if (next_ == 0) {
        box_.setPlainText(text);
        // Appends are not edits of the user's; recording them would only cost time and memory.
        document->setUndoRedoEnabled(false);
    } else {
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertText(text);
    }
    next_ += count;
}

void ReportFiller::end()
{
    nextSlice_.stop();
    filling_ = false;
    lines_.clear();
    next_ = 0;
    QTextDocument* document = box_.document();
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    box_.setReadOnly(wasReadOnly_);
    emit filled();
}

void ReportFiller::dropOnForeignChange()
{
    // Someone else put text into the box: theirs stands, the rest of the report is not wanted.
    if (filling_ && !inserting_)
        end();
}

} // namespace tarvelon
