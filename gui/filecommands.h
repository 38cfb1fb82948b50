#pragma once

#include "base/meetingfilelock.h"
#include "base/reportfile.h"
#include "engine/planning/grid.h"
#include "engine/day/meeting.h"
#include "print/chartpage.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSettings;
class QWidget;

namespace tarvelon {

class CommandContext;
class MeetingDocument;
struct PrintHeading;

// The commands that read and write files: the meeting file (open, save, the
// question before unsaved changes are lost), the report as text, as PDF and
// on paper. The window's title shows the document's file and its "*".
class FileCommands : public QObject {
    Q_OBJECT
public:
    struct Window {
        // The report box's lines as the user sees them, edits included.
        std::function<QStringList()> reportLines;
        // The counts of the run whose report the box shows, if any.
        std::function<std::optional<GridParams>()> reportParams;
        // Shows the document's meeting after it was opened; `fileName` names it.
        std::function<void(const QString& fileName)> showOpened;
        // Tells in the status bar what a command came to.
        std::function<void(const QString&)> showStatus;
    };
    // Adds "Открыть...", "Сохранить встречу...", "Сохранить результаты...",
    // "Экспорт в PDF..." and "Печать..." to `menu`.
    FileCommands(CommandContext& context, QMenu& menu, Window window);
    // Asks whether to save unsaved changes before the meeting is set aside;
    // false when the user keeps it (cancels, or the save fails or is cancelled).
    bool setAside();
    // Before the meeting of a report is improved, ordered or changed: asks
    // once how many of its heats were run. False when the user cancels.
    bool ensureRacedHeatsKnown();
    // Writes `meeting` (the document's meeting with one more result) to the
    // meeting file at once, whole; a meeting without a file asks for one
    // first. False when the user cancels; a failed write throws its message
    // and leaves the earlier file as it was. When another program changed
    // the file since it was read, its changes are kept (asking where they
    // clash with the window's) and the document takes the meeting written.
    bool saveNow(const Meeting& meeting);

private slots:
    void openClick();
    void saveMeetingClick();
    void saveReportClick();
    void exportPdfClick();
    void printClick();

private:
    void open();
    bool saveMeeting();
    std::optional<QString> askMeetingPath(const Meeting& meeting);
    void writeMeeting(const QString& path, const Meeting& meeting);
    // `meeting` with the changes another program made to the file at
    // `path` since this window read or wrote it; `meeting` when there are none.
    Meeting withChangesOnDisk(const QString& path, const Meeting& meeting);
    void rememberOnDisk(const QString& path, const Meeting& meeting);
    void saveReport();
    void exportPdf();
    void print();
    std::optional<QStringList> linesToPrint() const;
    PrintHeading printHeading() const;
    // The matrix of who met whom, when the report box shows the meeting's own run.
    ChartPages reportCharts() const;
    void updateTitle();
    // The folder the file dialogs start in: the one last used.
    QString lastFolder() const;
    void rememberFolder(const QString& path);

    QAction* addCommand(QMenu& menu, const QString& text, const char* name, const QKeySequence& keys = {});

    CommandContext& context_;
    MeetingDocument& document_;
    Window window_;
    QAction* const open_;
    QAction* const saveMeetingAction_;
    QAction* const saveReport_;
    QAction* const exportPdf_;
    QAction* const print_;
    // The meeting file as this window last read or wrote it, and what it held then.
    FileFingerprint onDisk_;
    Meeting asOnDisk_;
    QString savePath_;
    QString pdfPath_;
    QString openPath_; // the file opened last, where the open dialog starts
};

} // namespace tarvelon
