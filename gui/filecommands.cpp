/*
 * Opens meetings and reports, saves both, and sends the report to a PDF or a printer; each menu
 * action's slot runs its body through guarded, which shows what the body throws. Meetings are
 * written by writeMeeting alone, which locks the file, merges in changes made by another program,
 * saves, and only then tells the document. The merge rests on onDisk_ and asOnDisk_, the
 * fingerprint and content of the file as this window last read or wrote it, so the two must change
 * together. The document's changed signal keeps the title and the save command current.
 */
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
#include "gui/commandcontext.h"
#include "gui/errordisplay.h"
#include "gui/meetingdocument.h"
#include "gui/meetingquestions.h"
#include "gui/opendialog.h"
#include "gui/printdialog.h"
#include "gui/savedialog.h"
#include "gui/statustext.h"
#include "engine/planning/pairmeetings.h"
#include "print/meetingmatrixchart.h"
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
const QString LastFolderKey = QStringLiteral("files/lastFolder");
const QString NoPrinterMessage =
    QStringLiteral("Не найден ни один принтер. Сохраните отчет в PDF: «Меню» → «Экспорт в PDF...».");

} // namespace

// The actions enter the menu as their members are initialised, and C++ does that in declaration
// order, so the order of the members in the class decides the order in the menu.
FileCommands::FileCommands(CommandContext& context, QMenu& menu, Window window)
    : QObject(context.window()),
      context_(context),
      document_(context.document()),
      window_(std::move(window)),
      open_(addCommand(menu, QStringLiteral("&Открыть..."), "N20", QKeySequence::Open)),
      saveMeetingAction_(addCommand(menu, QStringLiteral("Сохра&нить встречу..."), "saveMeeting",
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S))),
      saveReport_(addCommand(menu, QStringLiteral("&Сохранить результаты..."), "N4", QKeySequence::Save)),
      exportPdf_(addCommand(menu, QStringLiteral("&Экспорт в PDF..."), "N8")),
      print_(addCommand(menu, QStringLiteral("&Печать..."), "N9", QKeySequence::Print)),
      savePath_(InitialSaveName),
      pdfPath_(defaultPdfFileName())
{
    connect(open_, &QAction::triggered, this, &FileCommands::openClick);
    connect(saveMeetingAction_, &QAction::triggered, this, &FileCommands::saveMeetingClick);
    connect(saveReport_, &QAction::triggered, this, &FileCommands::saveReportClick);
    connect(exportPdf_, &QAction::triggered, this, &FileCommands::exportPdfClick);
    connect(print_, &QAction::triggered, this, &FileCommands::printClick);
    connect(&document_, &MeetingDocument::changed, this, &FileCommands::updateTitle);
    updateTitle();
}

QAction* FileCommands::addCommand(QMenu& menu, const QString& text, const char* name, const QKeySequence& keys)
{
    QAction* action = menu.addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    return action;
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

// Tells whether the open meeting may be replaced: true when nothing is unsaved, when the user
// discards the changes, or when saveMeeting wrote them. Backing out of the file dialog makes
// saveMeeting return false, so Save followed by Cancel also keeps the meeting.
bool FileCommands::setAside()
{
    if (!document_.isModified() || !document_.hasMeeting())
        return true;
    switch (context_.services().saveChangesQuestion->ask(context_.window(), document_.displayName())) {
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

// True means there was nothing to ask or the user has just given the count; false means the user
// cancelled and nothing was stored. The meeting check comes before params() is dereferenced for
// the number of heats.
bool FileCommands::ensureRacedHeatsKnown()
{
    if (!document_.racedHeatsUnknown() || !document_.hasMeeting())
        return true;
    const std::optional<std::int32_t> raced =
        context_.services().racedHeatsQuestion->ask(context_.window(), document_.params()->heats);
    if (!raced)
        return false;
    document_.setRacedHeats(*raced);
    return true;
}

// A cancelled question returns early, and a failed read throws before the document takes anything
// from the file or the folder is remembered.
void FileCommands::open()
{
    if (context_.isBusy())
        return;
    // Consent comes before the question about unsaved changes, so a user who refuses is not made
    // to decide on saving first.
    if (!document_.agreesToReplace(Replacement::OpenedFile, context_.boxes()))
        return;
    if (!setAside())
        return;
    const std::optional<QString> chosen =
        context_.services().openDialog->ask(context_.window(), openPath_.isEmpty() ? lastFolder() : openPath_);
    if (!chosen)
        return;
    // Taken before reading: a change made meanwhile shows as one at the next write.
    const FileFingerprint print = fileFingerprint(*chosen);
    Reading<MeetingOrReport> read = readMeetingOrReport(*chosen);
    if (auto* failure = std::get_if<UiError>(&read))
        throw *failure;
    rememberFolder(*chosen);
    if (auto* meeting = std::get_if<Meeting>(&std::get<MeetingOrReport>(read))) {
        if (auto refused = document_.adoptOpened(*meeting, *chosen))
            throw uiErrorOf(*refused);
        // Set only once the document has accepted the meeting: after a refusal the snapshot still
        // describes the earlier file. The pair is what withChangesOnDisk later compares and merges
        // against.
        onDisk_ = print;
        asOnDisk_ = *meeting;
        openPath_ = *chosen;
        window_.showOpened(QFileInfo(*chosen).fileName());
        return;
    }
    const ReadReport& report = std::get<ReadReport>(std::get<MeetingOrReport>(read));
    openPath_ = *chosen;
    // A report is a new meeting that names nobody: the names typed last. No
    // file holds it, and its raced heats are asked when they matter.
    document_.adoptReport(report.params, *report.grid, loadNames(*context_.settings()));
    window_.showOpened(QFileInfo(*chosen).fileName());
    // A hand-edited report opens all the same; the organiser hears what it breaks.
    if (!report.warnings.isEmpty())
        showInformation(openedReportWarning(report.warnings), context_.boxes());
}

// Asks for a path even when the meeting has one, unlike saveNow. False means there was no meeting
// or the user cancelled; a failed write throws. The meeting is copied before the dialog, so what
// gets written is its state when the command was given.
bool FileCommands::saveMeeting()
{
    if (!document_.hasMeeting())
        return false;
    const Meeting meeting = document_.meeting();
    const std::optional<QString> path = askMeetingPath(meeting);
    if (!path)
        return false;
    writeMeeting(*path, meeting);
    return true;
}

// Writes to the document's own file and asks for a path only when there is none. What is written
// is the meeting passed in, not document_.meeting(); writeMeeting then has the document adopt it.
bool FileCommands::saveNow(const Meeting& meeting)
{
    QString path = document_.path();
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
    QString preset = document_.path();
    if (preset.isEmpty()) {
        // Characters that Windows forbids in file names are dropped: the title "Кубок 3/4" offers
        // "Кубок 34.tarvelon". A title that is empty, or has nothing but such characters, gives
        // "Встреча".
        const QString title = QString::fromStdString(meeting.title).remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")));
        preset = QDir(lastFolder()).filePath((title.isEmpty() ? QStringLiteral("Встреча") : title)
                                             + QStringLiteral(".tarvelon"));
    }
    const std::optional<QString> chosen = context_.services().meetingDialog->ask(context_.window(), preset);
    if (!chosen)
        return std::nullopt;
    return withDefaultExtension(*chosen, QString::fromLatin1(MeetingFileExtension));
}

// The lock is a local and is held until the method returns, so comparing, merging, saving and
// taking the new fingerprint form one step for whoever uses the same lock. A failure to lock, read
// or merge throws before the file is touched.
void FileCommands::writeMeeting(const QString& path, const Meeting& meeting)
{
    // The same lock as the command line's: neither writes over the other's change.
    Reading<MeetingFileLock> lock = MeetingFileLock::acquire(path);
    if (auto* failure = std::get_if<UiError>(&lock))
        throw *failure;
    const Meeting written = withChangesOnDisk(path, meeting);
    if (auto failure = saveMeetingFile(path, written))
        throw *failure;
    // The merged meeting is remembered, not the window's version, because it is what the file now
    // holds and what the next merge must start from.
    rememberOnDisk(path, written);
    rememberFolder(path);
    if (auto refused = document_.adoptSaved(written, path))
        throw uiErrorOf(*refused);
    // The file held changes of another program: the window shows them too.
    if (!(written == meeting))
        window_.showOpened(QFileInfo(path).fileName());
}

// Must run after the write: a fingerprint taken earlier would make this window's own save look
// like another program's change.
void FileCommands::rememberOnDisk(const QString& path, const Meeting& meeting)
{
    onDisk_ = fileFingerprint(path);
    asOnDisk_ = meeting;
}

// A three-way merge: asOnDisk_ is the common starting point, meeting the window's version, and
// theirs what the file holds now. With nothing to merge it returns meeting as it came. It throws
// when the changed file can't be read or the merged meeting fails checkMeeting.
Meeting FileCommands::withChangesOnDisk(const QString& path, const Meeting& meeting)
{
    // Only the file this window read is compared; another one the user chose
    // to write over in the save dialog.
    if (document_.path().isEmpty() || !onDisk_.exists || fileIdentity(path) != fileIdentity(document_.path()))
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
    // The closures hold locals by reference, so they are good only until this method returns.
    MergeQuestions questions;
    questions.keepOurResult = [&](std::int32_t heat, const std::optional<HeatResult>& ours,
                                  const std::optional<HeatResult>& other) {
        // The first arg puts the number in %1; the second fills %2 to %4 in one pass, so a "%3"
        // inside a file name is not replaced in turn.
        const QString text =
            QStringLiteral("Другая программа изменила результат заезда %1 в файле «%2»: в файле %3, в окне %4.\n\n"
                           "Записать результат из окна? «Отмена» оставит результат из файла.")
                .arg(heat)
                .arg(file, typing(other), typing(ours));
        return context_.boxes().show(title, text, MessageBoxes::Icon::None, MessageBoxes::Buttons::OkCancel)
               == MessageBoxes::Answer::Ok;
    };
    questions.keepOurFinalResult = [&](std::int32_t heat, const std::optional<HeatResult>& ours,
                                       const std::optional<HeatResult>& other) {
        // Heats count from 1 and the list from 0, so heat 1 is index 0. Heat 0 would give -1,
        // which becomes a huge unsigned index, fails the bounds check and gets the plain numbered
        // name.
        const auto index = static_cast<std::size_t>(heat - 1);
        const QString name = index < meeting.finals.heats.size()
                                 ? QString::fromStdString(finalHeatName(meeting.finals, meeting.finals.heats[index]))
                                 : QStringLiteral("Финальный заезд %1").arg(heat);
        const QString text =
            QStringLiteral("Другая программа изменила в файле «%1» результат финала. %2: в файле %3, в окне %4.\n\n"
                           "Записать результат из окна? «Отмена» оставит результат из файла.")
                .arg(file, name, typing(other), typing(ours));
        return context_.boxes().show(title, text, MessageBoxes::Icon::None, MessageBoxes::Buttons::OkCancel)
               == MessageBoxes::Answer::Ok;
    };
    questions.keepOurPlan = [&] {
        const QString text =
            QStringLiteral("Другая программа изменила в файле «%1» расстановку, правки заездов, состав, имена или правила, "
                           "и в окне они тоже изменены.\n\n"
                           "Записать их из окна? «Отмена» оставит их такими, как в файле.")
                .arg(file);
        return context_.boxes().show(title, text, MessageBoxes::Icon::None, MessageBoxes::Buttons::OkCancel)
               == MessageBoxes::Answer::Ok;
    };
    const Meeting merged = mergeMeetings(asOnDisk_, meeting, theirs, questions);
    // Two sets of changes can each be valid and still contradict each other once combined, so the
    // result is checked as a whole before it can reach the file.
    if (auto refused = checkMeeting(merged))
        throw UiError(QStringLiteral("Файл встречи «%1» изменила другая программа, и ее изменения не сходятся с "
                                     "изменениями в окне: %2 Встреча не записана; откройте файл заново.")
                          .arg(file, QString::fromStdString(refused->message)));
    return merged;
}

void FileCommands::saveReport()
{
    const std::optional<QString> chosen = context_.services().saveDialog->ask(context_.window(), savePath_);
    if (!chosen)
        return;
    // Kept before the write, so after a failure the dialog offers the same path again.
    savePath_ = withDefaultExtension(*chosen);
    if (auto failure = saveReportFile(savePath_, window_.reportLines(), context_.services().makeReportTarget))
        throw *failure;
}

// An empty optional means the user has already been told that the report is empty, so callers just
// return.
std::optional<QStringList> FileCommands::linesToPrint() const
{
    QStringList lines = window_.reportLines();
    if (reportIsEmpty(lines)) {
        showInformation(emptyReportMessage(), context_.boxes());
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
    heading.title = QString::fromStdString(document_.meeting().title);
    return heading;
}

ChartPages FileCommands::reportCharts() const
{
    const std::optional<GridParams> params = window_.reportParams();
    if (!params || !document_.hasMeeting())
        return {};
    const Meeting& meeting = document_.meeting();
    const GridParams own = paramsOf(meeting);
    // The matrix is computed from the meeting's grid, so it goes only with a report of the same
    // counts: a report of 10 heats beside a meeting of 12 gets no chart.
    if (own.peoples != params->peoples || own.cars != params->cars || own.heats != params->heats)
        return {};
    const auto grid = std::make_unique<HeatTable>();
    fillGrid(meeting, *grid);
    auto meetings = std::make_shared<PairMeetings>(pairMeetings(own, *grid));
    // The lambda shares ownership of the computed meetings, so it can still paint after this
    // method has returned.
    return {[meetings](QPainter& painter, const QRectF& body) { paintMeetingMatrix(painter, *meetings, body); }};
}

void FileCommands::exportPdf()
{
    const std::optional<QStringList> lines = linesToPrint();
    if (!lines)
        return;
    const std::optional<QString> chosen = context_.services().pdfDialog->ask(context_.window(), pdfPath_);
    if (!chosen)
        return;
    pdfPath_ = withDefaultExtension(*chosen, QStringLiteral("pdf"));
    if (auto failure = exportReportPdf(pdfPath_, *lines, printHeading(), reportCharts()))
        throw *failure;
    if (window_.showStatus)
        window_.showStatus(pdfSavedStatusText(SavedPdf::Report, QFileInfo(pdfPath_).fileName()));
}

void FileCommands::print()
{
    const std::optional<QStringList> lines = linesToPrint();
    if (!lines)
        return;
    PrintDialog& dialog = *context_.services().printDialog;
    if (!dialog.hasPrinter())
        throw UiError(NoPrinterMessage);
    // A fresh printer every time: one that has failed stays unusable.
    QPrinter printer(QPrinter::HighResolution);
    useReportPage(printer);
    const PrintHeading heading = printHeading();
    const ChartPages charts = reportCharts();
    // The callback holds lines, heading and charts by reference, so the dialog may run it only
    // before exec returns. All three are gathered before the dialog opens.
    dialog.exec(context_.window(), printer, [&](QPrinter& target) {
        if (auto failure = printReport(target, *lines, heading, charts))
            throw *failure;
    });
}

void FileCommands::updateTitle()
{
    // The shortcut works with the menu closed: the command is right at every change.
    saveMeetingAction_->setEnabled(document_.hasMeeting());
    QWidget* window = context_.window();
    if (!window)
        return;
    if (!document_.hasMeeting()) {
        window->setWindowTitle(QStringLiteral("Tarvelon"));
        window->setWindowModified(false);
        return;
    }
    // "[*]" is where Qt shows the "*" of unsaved changes, as desktop documents do.
    window->setWindowTitle(QStringLiteral("%1[*] — Tarvelon").arg(document_.displayName()));
    // Set after the title, because Qt warns when a window is marked modified while its title lacks
    // the "[*]" placeholder.
    window->setWindowModified(document_.isModified());
}

QString FileCommands::lastFolder() const
{
    return context_.settings()->value(LastFolderKey).toString();
}

// Runs after a meeting or report is opened and after a meeting is written; saving a report or a
// PDF leaves the folder alone. The path is absolute, so it doesn't depend on the working directory
// of the next session.
void FileCommands::rememberFolder(const QString& path)
{
    context_.settings()->setValue(LastFolderKey, QFileInfo(path).absolutePath());
}

} // namespace tarvelon
