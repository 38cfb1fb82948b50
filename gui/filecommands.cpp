#include "gui/filecommands.h"

#include "base/inputfile.h"
#include "base/filefailure.h"
#include "base/meetingfile.h"
#include "base/meetingmerge.h"
#include "base/nativepath.h"
#include "base/openedfile.h"
#include "base/participantnames.h"
#include "base/reportreading.h"
#include "base/uierror.h"
#include "engine/day/results.h"
#include "engine/planning/search.h"
#include "gui/errordisplay.h"
#include "gui/meetingloss.h"
#include "gui/meetingquestions.h"
#include "gui/opendialog.h"
#include "gui/printdialog.h"
#include "gui/savedialog.h"
#include "gui/statustext.h"
#include "print/reportprinter.h"

#include <QAction>
#include <QRegularExpression>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QSettings>
#include <QWidget>

namespace tarvelon {
namespace {

const QString InitialSaveName = QStringLiteral("Стартовая решетка");
const QString NewMeetingName = QStringLiteral("Новая встреча");
const QString LastFolderKey = QStringLiteral("files/lastFolder");
const QString NoPrinterMessage =
    QStringLiteral("Не найден ни один принтер. Сохраните отчет в PDF: «Меню» → «Экспорт в PDF...».");

} // namespace

FileCommands::FileCommands(GridEngine& engine, Window window, QMenu& menu, Actions actions, FileServices services)
    : QObject(window.widget),
      engine_(engine),
      window_(std::move(window)),
      services_(std::move(services)),
      saveMeetingAction_(new QAction(QStringLiteral("Сохра&нить встречу..."), &menu)),
      savePath_(InitialSaveName),
      pdfPath_(defaultPdfFileName())
{
    saveMeetingAction_->setObjectName(QStringLiteral("saveMeeting"));
    saveMeetingAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    menu.insertAction(actions.saveReport, saveMeetingAction_);
    connect(actions.open, &QAction::triggered, this, &FileCommands::openClick);
    connect(saveMeetingAction_, &QAction::triggered, this, &FileCommands::saveMeetingClick);
    connect(actions.saveReport, &QAction::triggered, this, &FileCommands::saveReportClick);
    connect(actions.exportPdf, &QAction::triggered, this, &FileCommands::exportPdfClick);
    connect(actions.print, &QAction::triggered, this, &FileCommands::printClick);
    // Only a meeting can be saved; the menu is right whenever it opens.
    connect(&menu, &QMenu::aboutToShow, this,
            [this] { saveMeetingAction_->setEnabled(engine_.lastRun().has_value()); });
    saveMeetingAction_->setEnabled(false);
}

void FileCommands::openClick()
{
    guarded([this] { open(); });
}

void FileCommands::saveMeetingClick()
{
    guarded([this] { saveMeeting(); });
}

void FileCommands::saveReportClick()
{
    guarded([this] { saveReport(); });
}

void FileCommands::exportPdfClick()
{
    guarded([this] { exportPdf(); });
}

void FileCommands::printClick()
{
    guarded([this] { print(); });
}

void FileCommands::meetingChanged()
{
    modified_ = true;
    updateTitle();
}

void FileCommands::meetingReplaced()
{
    meetingPath_.clear();
    racedHeatsUnknown_ = false;
    meetingChanged();
}

void FileCommands::lineupChanged()
{
    racedHeatsUnknown_ = false;
    meetingChanged();
}

bool FileCommands::setAside()
{
    if (!modified_ || !engine_.lastRun())
        return true;
    switch (services_.saveChanges->ask(window_.widget, meetingName())) {
    case SaveChangesQuestion::Answer::Discard:
        return true;
    case SaveChangesQuestion::Answer::Cancel:
        return false;
    case SaveChangesQuestion::Answer::Save:
        break;
    }
    try {
        return saveMeeting();
    } catch (...) {
        // The failure is shown; the meeting stays open so that nothing is lost.
        showCurrentException();
        return false;
    }
}

bool FileCommands::ensureRacedHeatsKnown()
{
    if (!racedHeatsUnknown_ || !engine_.lastRun())
        return true;
    const std::optional<std::int32_t> raced = services_.racedHeats->ask(window_.widget, engine_.lastRun()->heats);
    if (!raced)
        return false;
    racedHeatsUnknown_ = false;
    if (*raced > 0) {
        engine_.setRacedHeats(*raced);
        meetingChanged();
    }
    return true;
}

void FileCommands::open()
{
    if (window_.isRunning())
        return;
    if (engine_.lastRun() && !agreesToReplace(engine_.meeting(), Replacement::OpenedFile, window_.boxes()))
        return;
    if (!setAside())
        return;
    const std::optional<QString> chosen =
        services_.openDialog->ask(window_.widget, openPath_.isEmpty() ? lastFolder() : openPath_);
    if (!chosen)
        return;
    // Taken before reading: a change made meanwhile shows as one at the next write.
    const FileFingerprint print = fileFingerprint(*chosen);
    Reading<MeetingOrReport> read = readMeetingOrReport(*chosen);
    if (auto* failure = std::get_if<UiError>(&read))
        throw *failure;
    rememberFolder(*chosen);
    if (auto* meeting = std::get_if<Meeting>(&std::get<MeetingOrReport>(read))) {
        if (auto refused = engine_.adoptMeeting(*meeting))
            throw uiErrorOf(*refused);
        onDisk_ = print;
        asOnDisk_ = *meeting;
        meetingPath_ = *chosen;
        openPath_ = *chosen;
        modified_ = false;
        racedHeatsUnknown_ = false;
        updateTitle();
        window_.showOpened(QFileInfo(*chosen).fileName());
        return;
    }
    const ReadReport& report = std::get<ReadReport>(std::get<MeetingOrReport>(read));
    engine_.adoptGrid(report.params, *report.grid);
    openPath_ = *chosen;
    if (services_.openSettings)
        giveNames(engine_, loadNames(*services_.openSettings())); // a report names nobody: the names typed last
    // A report is a new meeting: no file holds it, and its raced heats are asked when they matter.
    meetingPath_.clear();
    modified_ = true;
    racedHeatsUnknown_ = true;
    updateTitle();
    window_.showOpened(QFileInfo(*chosen).fileName());
    // A hand-edited report opens all the same; the organiser hears what it breaks.
    if (!report.warnings.isEmpty())
        showInformation(openedReportWarning(report.warnings), window_.boxes());
}

bool FileCommands::saveMeeting()
{
    if (!engine_.lastRun())
        return false;
    const Meeting meeting = engine_.meeting();
    const std::optional<QString> path = askMeetingPath(meeting);
    if (!path)
        return false;
    writeMeeting(*path, meeting);
    return true;
}

bool FileCommands::saveNow(const Meeting& meeting)
{
    QString path = meetingPath_;
    if (path.isEmpty()) {
        const std::optional<QString> chosen = askMeetingPath(meeting);
        if (!chosen)
            return false;
        path = *chosen;
    }
    writeMeeting(path, meeting);
    return true;
}

std::optional<QString> FileCommands::askMeetingPath(const Meeting& meeting)
{
    QString preset = meetingPath_;
    if (preset.isEmpty()) {
        const QString title = QString::fromStdString(meeting.title).remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")));
        preset = QDir(lastFolder()).filePath((title.isEmpty() ? QStringLiteral("Встреча") : title)
                                             + QStringLiteral(".tarvelon"));
    }
    const std::optional<QString> chosen = services_.meetingDialog->ask(window_.widget, preset);
    if (!chosen)
        return std::nullopt;
    return withDefaultExtension(*chosen, QString::fromLatin1(MeetingFileExtension));
}

void FileCommands::writeMeeting(const QString& path, const Meeting& meeting)
{
    // The same lock as the command line's: neither writes over the other's change.
    Reading<MeetingFileLock> lock = MeetingFileLock::acquire(path);
    if (auto* failure = std::get_if<UiError>(&lock))
        throw *failure;
    const Meeting written = withChangesOnDisk(path, meeting);
    if (auto failure = saveMeetingFile(path, written))
        throw *failure;
    rememberOnDisk(path, written);
    if (!(written == meeting)) {
        // The file held changes of another program: the window shows them too.
        if (auto refused = engine_.adoptMeeting(written))
            throw uiErrorOf(*refused);
        window_.showOpened(QFileInfo(path).fileName());
    }
    rememberFolder(path);
    meetingPath_ = path;
    modified_ = false;
    updateTitle();
}

void FileCommands::rememberOnDisk(const QString& path, const Meeting& meeting)
{
    onDisk_ = fileFingerprint(path);
    asOnDisk_ = meeting;
}

Meeting FileCommands::withChangesOnDisk(const QString& path, const Meeting& meeting)
{
    // Only the file this window read is compared; another one the user chose
    // to write over in the save dialog.
    if (meetingPath_.isEmpty() || !onDisk_.exists || fileIdentity(path) != fileIdentity(meetingPath_))
        return meeting;
    // A file removed meanwhile holds nothing to lose: the meeting is written anew.
    const FileFingerprint now = fileFingerprint(path);
    if (now == onDisk_ || !now.exists)
        return meeting;
    Reading<Meeting> read = readMeetingFile(path);
    if (auto* failure = std::get_if<UiError>(&read))
        throw UiError(QStringLiteral("Файл встречи изменила другая программа, и прочитать его не удалось, "
                                     "поэтому встреча в него не записана: сохраните ее в другой файл "
                                     "(«Сохранить встречу...»). %1")
                          .arg(failure->message()));
    const Meeting& theirs = std::get<Meeting>(read);
    const QString file = nativeFullPath(path);
    const QString title = QStringLiteral("Файл встречи изменен");
    auto typing = [](const std::optional<HeatResult>& result) {
        return result ? QStringLiteral("«%1»").arg(QString::fromStdString(resultTyping(*result)))
                      : QStringLiteral("нет результата");
    };
    MergeQuestions questions;
    questions.keepOurResult = [&](std::int32_t heat, const std::optional<HeatResult>& ours,
                                  const std::optional<HeatResult>& other) {
        const QString text =
            QStringLiteral("Другая программа изменила результат заезда %1 в файле «%2»: в файле %3, в окне %4.\n\n"
                           "Записать результат из окна? «Отмена» оставит результат из файла.")
                .arg(heat)
                .arg(file, typing(other), typing(ours));
        return window_.boxes().show(title, text, MessageBoxes::Icon::None, MessageBoxes::Buttons::OkCancel)
               == MessageBoxes::Answer::Ok;
    };
    questions.keepOurPlan = [&] {
        const QString text =
            QStringLiteral("Другая программа изменила в файле «%1» расстановку, состав, имена или правила, "
                           "и в окне они тоже изменены.\n\n"
                           "Записать их из окна? «Отмена» оставит их такими, как в файле.")
                .arg(file);
        return window_.boxes().show(title, text, MessageBoxes::Icon::None, MessageBoxes::Buttons::OkCancel)
               == MessageBoxes::Answer::Ok;
    };
    const Meeting merged = mergeMeetings(asOnDisk_, meeting, theirs, questions);
    if (auto refused = checkMeeting(merged))
        throw UiError(QStringLiteral("Файл встречи «%1» изменила другая программа, и ее изменения не сходятся с "
                                     "изменениями в окне: %2 Встреча не записана; откройте файл заново.")
                          .arg(file, QString::fromStdString(refused->message)));
    return merged;
}

void FileCommands::saveReport()
{
    const std::optional<QString> chosen = services_.saveDialog->ask(window_.widget, savePath_);
    if (!chosen)
        return;
    savePath_ = withDefaultExtension(*chosen);
    if (auto failure = saveReportFile(savePath_, window_.reportLines(), services_.makeReportTarget))
        throw *failure;
}

std::optional<QStringList> FileCommands::linesToPrint() const
{
    QStringList lines = window_.reportLines();
    if (reportIsEmpty(lines)) {
        showInformation(emptyReportMessage(), window_.boxes());
        return std::nullopt;
    }
    return lines;
}

PrintHeading FileCommands::printHeading() const
{
    PrintHeading heading;
    if (const std::optional<GridParams> params = window_.reportParams())
        heading.counts = PrintHeading::Counts{params->peoples, params->cars, params->heats};
    heading.date = QDate::currentDate();
    heading.title = QString::fromStdString(engine_.meeting().title);
    return heading;
}

void FileCommands::exportPdf()
{
    const std::optional<QStringList> lines = linesToPrint();
    if (!lines)
        return;
    const std::optional<QString> chosen = services_.pdfDialog->ask(window_.widget, pdfPath_);
    if (!chosen)
        return;
    pdfPath_ = withDefaultExtension(*chosen, QStringLiteral("pdf"));
    if (auto failure = exportReportPdf(pdfPath_, *lines, printHeading()))
        throw *failure;
    if (window_.showStatus)
        window_.showStatus(pdfSavedStatusText(SavedPdf::Report, QFileInfo(pdfPath_).fileName()));
}

void FileCommands::print()
{
    const std::optional<QStringList> lines = linesToPrint();
    if (!lines)
        return;
    if (!services_.printDialog->hasPrinter())
        throw UiError(NoPrinterMessage);
    // A fresh printer every time: one that has failed stays unusable.
    QPrinter printer(QPrinter::HighResolution);
    useReportPage(printer);
    const PrintHeading heading = printHeading();
    services_.printDialog->exec(window_.widget, printer, [&](QPrinter& target) {
        if (auto failure = printReport(target, *lines, heading))
            throw *failure;
    });
}

QString FileCommands::meetingName() const
{
    return meetingPath_.isEmpty() ? NewMeetingName : QFileInfo(meetingPath_).fileName();
}

void FileCommands::updateTitle()
{
    // The shortcut works with the menu closed: the command is right at every change.
    saveMeetingAction_->setEnabled(engine_.lastRun().has_value());
    QWidget* window = window_.widget;
    if (!engine_.lastRun()) {
        window->setWindowTitle(QStringLiteral("Tarvelon"));
        window->setWindowModified(false);
        return;
    }
    // "[*]" is where Qt shows the "*" of unsaved changes, as desktop documents do.
    window->setWindowTitle(QStringLiteral("%1[*] — Tarvelon").arg(meetingName()));
    window->setWindowModified(modified_);
}

QString FileCommands::lastFolder() const
{
    if (!services_.openSettings)
        return {};
    return services_.openSettings()->value(LastFolderKey).toString();
}

void FileCommands::rememberFolder(const QString& path)
{
    if (services_.openSettings)
        services_.openSettings()->setValue(LastFolderKey, QFileInfo(path).absolutePath());
}

} // namespace tarvelon
