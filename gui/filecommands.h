#pragma once

#include "base/meetingfilelock.h"
#include "base/reportfile.h"
#include "engine/planning/grid.h"
#include "engine/day/meeting.h"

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

class GridEngine;
class MessageBoxes;
class OpenDialog;
class PrintDialog;
class RacedHeatsQuestion;
class SaveChangesQuestion;
class SaveDialog;
struct PrintHeading;

// What the file commands ask of the world; every one filled in by the window.
struct FileServices {
    SaveDialog* saveDialog = nullptr;    // the report as text
    SaveDialog* pdfDialog = nullptr;     // the report as PDF
    SaveDialog* meetingDialog = nullptr; // the meeting file
    PrintDialog* printDialog = nullptr;
    OpenDialog* openDialog = nullptr;
    SaveChangesQuestion* saveChanges = nullptr;
    RacedHeatsQuestion* racedHeats = nullptr;
    ReportTargetFactory makeReportTarget = atomicFileTarget;
    // Where the folder last used is remembered.
    std::function<std::unique_ptr<QSettings>()> openSettings;
};

// The commands that read and write files: the meeting file (open, save, the
// question before unsaved changes are lost), the report as text, as PDF and
// on paper. They keep which file holds the meeting and whether the meeting
// has changed since, and show both in the window's title.
class FileCommands : public QObject {
    Q_OBJECT
public:
    struct Window {
        QWidget* widget = nullptr;
        // The report box's lines as the user sees them, edits included.
        std::function<QStringList()> reportLines;
        // The counts of the run whose report the box shows, if any.
        std::function<std::optional<GridParams>()> reportParams;
        // Shows the engine's meeting after it was opened; `fileName` names it.
        std::function<void(const QString& fileName)> showOpened;
        std::function<bool()> isRunning;
        std::function<MessageBoxes&()> boxes;
        // Tells in the status bar what a command came to.
        std::function<void(const QString&)> showStatus;
    };
    struct Actions {
        QAction* open = nullptr;       // "Открыть..."
        QAction* saveReport = nullptr; // "Сохранить результаты..."
        QAction* exportPdf = nullptr;  // "Экспорт в PDF..."
        QAction* print = nullptr;      // "Печать..."
    };

    // Connects the window's actions and puts "Сохранить встречу..." after "Открыть...".
    FileCommands(GridEngine& engine, Window window, QMenu& menu, Actions actions, FileServices services);

    // The meeting changed (a job, an order, names): the title shows "*".
    void meetingChanged();
    // A new meeting replaced the one shown (a run): no file holds it yet.
    void meetingReplaced();
    // The lineup changed after the heats the user gave as run: they are known now.
    void lineupChanged();
    // Asks whether to save unsaved changes before the meeting is set aside;
    // false when the user keeps it (cancels, or the save fails or is cancelled).
    bool setAside();
    // Before the meeting of a report is improved, ordered or changed: asks
    // once how many of its heats were run. False when the user cancels.
    bool ensureRacedHeatsKnown();
    // Writes `meeting` (the engine's meeting with one more result) to the
    // meeting file at once, whole; a meeting without a file asks for one
    // first. False when the user cancels; a failed write throws its message
    // and leaves the earlier file as it was. When another program changed
    // the file since it was read, its changes are kept (asking where they
    // clash with the window's) and the engine takes the meeting written.
    bool saveNow(const Meeting& meeting);
    // Whether the meeting on screen came from a file that is saved as it stands.
    bool isModified() const { return modified_; }
    const QString& meetingPath() const { return meetingPath_; }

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
    void updateTitle();
    QString meetingName() const;
    // The folder the file dialogs start in: the one last used.
    QString lastFolder() const;
    void rememberFolder(const QString& path);

    GridEngine& engine_;
    Window window_;
    FileServices services_;
    QAction* const saveMeetingAction_;
    QString meetingPath_;
    bool modified_ = false;
    // The meeting file as this window last read or wrote it, and what it held then.
    FileFingerprint onDisk_;
    Meeting asOnDisk_;
    // A report was opened and nobody has said yet which of its heats were run.
    bool racedHeatsUnknown_ = false;
    QString savePath_;
    QString pdfPath_;
    QString openPath_; // the file opened last, where the open dialog starts
};

} // namespace tarvelon
