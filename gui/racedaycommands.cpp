/*
 * Carries out the race-day menu: reordering the heats, editing names, and putting the grid out as
 * a CSV file or a start chart. Each slot does its work inside guarded, and failures that the save
 * and print calls return as values are thrown there. The slots that need a grid check
 * gridAvailable again when they run, besides the greying done by refresh. File names chosen in the
 * dialogs stay in members and are offered the next time.
 */
#include "gui/racedaycommands.h"

#include "base/csvfile.h"
#include "base/participantnames.h"
#include "engine/planning/order.h"
#include "engine/planning/planner.h"
#include "gui/commandcontext.h"
#include "gui/errordisplay.h"
#include "gui/meetingdocument.h"
#include "gui/participantsdialog.h"
#include "gui/printdialog.h"
#include "gui/savedialog.h"
#include "gui/statustext.h"
#include "print/startchart.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QSettings>

#include <vector>

namespace tarvelon {

// Members are initialized in the order the class declares them, so the declaration order of the
// four actions is also their order in the menu. The context's window is the QObject parent and
// deletes this object.
RaceDayCommands::RaceDayCommands(CommandContext& context, QMenu& menu, Window window)
    : QObject(context.window()),
      context_(context),
      document_(context.document()),
      window_(std::move(window)),
      services_(context.services().raceDay),
      csvPath_(QStringLiteral("Стартовая решетка.csv")),
      chartPath_(defaultChartFileName()),
      orderHeats_(addCommand(menu, QStringLiteral("Упорядочить &заезды"), "orderHeats")),
      participants_(addCommand(menu, QStringLiteral("У&частники..."), "participants")),
      exportCsv_(addCommand(menu, QStringLiteral("Экспорт в &CSV..."), "exportCsv")),
      startChart_(addCommand(menu, QStringLiteral("&Таблица заездов..."), "startChart"))
{
    connect(orderHeats_, &QAction::triggered, this, &RaceDayCommands::orderHeatsClick);
    connect(participants_, &QAction::triggered, this, &RaceDayCommands::participantsClick);
    connect(exportCsv_, &QAction::triggered, this, &RaceDayCommands::exportCsvClick);
    connect(startChart_, &QAction::triggered, this, &RaceDayCommands::startChartClick);
    connect(&document_, &MeetingDocument::changed, this, &RaceDayCommands::refresh);
    // A new meeting starts with the names typed last.
    if (!document_.hasMeeting())
        document_.setNames(loadNames(*context_.settings()));
    // Sets the first enabled state by hand, as the changed signal only reports later changes.
    refresh();
}

RaceDayCommands::~RaceDayCommands() = default;

// The menu owns the action it creates; the members only point at it.
QAction* RaceDayCommands::addCommand(QMenu& menu, const QString& text, const char* name)
{
    QAction* action = menu.addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

bool RaceDayCommands::gridAvailable() const
{
    return document_.hasMeeting() && !context_.isBusy();
}

// Leaves participants_ alone: editNames works without a meeting, so names can be typed before
// there is a grid.
void RaceDayCommands::refresh()
{
    const bool available = gridAvailable();
    orderHeats_->setEnabled(available);
    exportCsv_->setEnabled(available);
    startChart_->setEnabled(available);
}

void RaceDayCommands::orderHeatsClick()
{
    guarded([this] {
        if (!gridAvailable())
            return;
        // Has to come before orderHeats, which changes the document: a cancel here leaves the
        // meeting as it was. Without a callback the reordering goes ahead.
        if (window_.beforeChange && !window_.beforeChange())
            return;
        const GridParams params = *document_.params();
        const std::optional<MeetingDocument::Ordered> ordered = document_.orderHeats();
        if (!ordered)
            return;
        // The report is shown again only when heats moved; the status text is given either way.
        if (ordered->moved && window_.showReport)
            window_.showReport(params);
        // Only the heats still to race can move: the drives in a row from the last raced one on.
        const std::unique_ptr<HeatTable> grid = tableOf(document_.meeting());
        const std::int32_t raced = document_.meeting().racedHeats;
        if (window_.showStatus)
            window_.showStatus(orderedStatusText(ordered->moved, measureHeatOrder(params, *grid, raced).backToBack,
                                                 !restCanBeKept(params, *grid, raced)));
    });
}

void RaceDayCommands::participantsClick()
{
    guarded([this] { editNames(); });
}

void RaceDayCommands::exportCsvClick()
{
    guarded([this] {
        if (gridAvailable())
            exportCsv();
    });
}

void RaceDayCommands::editNames()
{
    // The count typed in the window comes first, and the meeting's own count stands in when that
    // is below 1. With 0 typed and a meeting of 12, the editor gets 12; with neither, it gets 0.
    int peoples = window_.peoples ? window_.peoples() : 0;
    if (peoples < 1 && document_.hasMeeting())
        peoples = document_.params()->peoples;
    peoples = std::min(peoples, MaxPeoples);
    const ParticipantNames before = document_.names();
    const std::optional<ParticipantNames> edited = services_.namesEditor->edit(context_.window(), before, peoples);
    // A cancel and a confirmation without edits end alike: the document is not touched and the
    // stored names stay.
    if (!edited || *edited == before)
        return;
    document_.setNames(*edited);
    // Typed names are offered again to the next new meeting.
    storeNames(*context_.settings(), *edited);
}

void RaceDayCommands::exportCsv()
{
    // The form chosen last time is offered first: commas, or semicolons for Excel set to Russian.
    static const QString SemicolonKey = QStringLiteral("csvSemicolons");
    const std::unique_ptr<QSettings> store = context_.settings();
    // Form 1 means semicolons and form 0 commas, both here and where the answer is read back, so
    // the dialog's forms must keep that order.
    services_.csvDialog->selectForm(store->value(SemicolonKey, false).toBool() ? 1 : 0);
    const std::optional<QString> chosen = services_.csvDialog->ask(context_.window(), csvPath_);
    if (!chosen)
        return;
    const bool semicolons = services_.csvDialog->selectedForm() == 1;
    // The separator and the path are remembered before the file is written, so they are offered
    // again even if saving fails. A cancelled dialog changes neither.
    store->setValue(SemicolonKey, semicolons);
    csvPath_ = withDefaultExtension(*chosen, QStringLiteral("csv"));
    const GridParams& params = *document_.params();
    if (auto failure = saveCsvFile(csvPath_, gridCsvBytes(params, *tableOf(document_.meeting()), document_.names(),
                                                          semicolons ? ';' : ',')))
        throw *failure;
}

void RaceDayCommands::startChartClick()
{
    guarded([this] {
        if (gridAvailable())
            showStartChart();
    });
}

void RaceDayCommands::showStartChart()
{
    const GridParams params = *document_.params();
    const std::unique_ptr<HeatTable> grid = tableOf(document_.meeting());
    // The chart holds a bare pointer to the grid, so `grid` must stay alive until the export or
    // the print dialog is finished.
    const StartChart chart{params, grid.get(), document_.names(), QDate::currentDate(),
                           document_.meeting().racedHeats};
    // Without a printer the chart still goes to a PDF file; with one, the
    // preview and the print dialog offer both.
    if (!services_.chartPrintDialog->hasPrinter()) {
        const std::optional<QString> chosen = services_.chartPdfDialog->ask(context_.window(), chartPath_);
        if (!chosen)
            return;
        chartPath_ = withDefaultExtension(*chosen, QStringLiteral("pdf"));
        if (auto failure = exportStartChartPdf(chartPath_, chart))
            throw *failure;
        // Reached only after a successful export, since a failure has been thrown by then.
        if (window_.showStatus)
            window_.showStatus(pdfSavedStatusText(SavedPdf::StartChart, QFileInfo(chartPath_).fileName()));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The page is set before the dialog opens, so that the preview starts out with the page meant
    // for this number of cars.
    useChartPage(printer, params.cars);
    // Runs for each preview and printout, on the printer the dialog hands in. It may refer to the
    // locals because exec returns only once the dialog is closed; what the last run threw comes
    // out of exec and so reaches guarded.
    services_.chartPrintDialog->exec(context_.window(), printer, [&](QPrinter& target) {
        if (auto failure = printStartChart(target, chart))
            throw *failure;
    });
}

} // namespace tarvelon
