#include "gui/racedaycommands.h"

#include "base/csvfile.h"
#include "base/participantnames.h"
#include "engine/planning/order.h"
#include "engine/planning/search.h"
#include "gui/errordisplay.h"
#include "gui/givenormade.h"
#include "gui/participantsdialog.h"
#include "gui/printdialog.h"
#include "gui/programsettings.h"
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
namespace {

// Every seat of the grid in heat order, to tell whether an order moved anything.
std::vector<std::int32_t> seatsOf(const GridParams& params, const HeatTable& grid)
{
    std::vector<std::int32_t> seats;
    for (int heat = 1; heat <= usedHeats(params); ++heat)
        seats.insert(seats.end(), grid.row(heat) + 1, grid.row(heat) + 1 + usedCars(params));
    return seats;
}

} // namespace

RaceDayCommands::RaceDayCommands(GridEngine& engine, Window window, QMenu& menu, QAction* before,
                                 RaceDayServices services)
    : QObject(window.widget),
      engine_(engine),
      window_(std::move(window)),
      services_(std::move(services)),
      csvPath_(QStringLiteral("Стартовая решетка.csv")),
      chartPath_(defaultChartFileName()),
      orderHeats_(addCommand(menu, before, QStringLiteral("Упорядочить &заезды"), "orderHeats")),
      participants_(addCommand(menu, before, QStringLiteral("У&частники..."), "participants")),
      exportCsv_(addCommand(menu, before, QStringLiteral("Экспорт в &CSV..."), "exportCsv")),
      startChart_(addCommand(menu, before, QStringLiteral("&Таблица заездов..."), "startChart"))
{
    services_.chartPrintDialog = givenOrMade<QtPrintDialog>(services_.chartPrintDialog, ownChartPrintDialog_);
    services_.chartPdfDialog =
        givenOrMade<QtSaveDialog>(services_.chartPdfDialog, ownChartPdfDialog_, QtSaveDialog::Kind::Pdf);
    services_.namesEditor = givenOrMade<QtNamesEditor>(services_.namesEditor, ownNamesEditor_);
    services_.csvDialog = givenOrMade<QtSaveDialog>(services_.csvDialog, ownCsvDialog_, QtSaveDialog::Kind::Csv);
    if (!services_.openSettings)
        services_.openSettings = programSettings;
    connect(orderHeats_, &QAction::triggered, this, &RaceDayCommands::orderHeatsClick);
    connect(participants_, &QAction::triggered, this, &RaceDayCommands::participantsClick);
    connect(exportCsv_, &QAction::triggered, this, &RaceDayCommands::exportCsvClick);
    connect(startChart_, &QAction::triggered, this, &RaceDayCommands::startChartClick);
    // A run may start or end while the menu is closed; it is right when opened.
    connect(&menu, &QMenu::aboutToShow, this, &RaceDayCommands::refresh);
    // A new meeting starts with the names typed last.
    if (!engine_.lastRun())
        giveNames(engine_, suggestedNames());
    refresh();
}

RaceDayCommands::~RaceDayCommands() = default;

QAction* RaceDayCommands::addCommand(QMenu& menu, QAction* before, const QString& text, const char* name)
{
    auto* action = new QAction(text, &menu);
    action->setObjectName(QString::fromLatin1(name));
    menu.insertAction(before, action);
    return action;
}

bool RaceDayCommands::gridAvailable() const
{
    return engine_.lastRun().has_value() && !(window_.isRunning && window_.isRunning());
}

void RaceDayCommands::refresh()
{
    const bool available = gridAvailable();
    orderHeats_->setEnabled(available);
    exportCsv_->setEnabled(available);
    startChart_->setEnabled(available);
}

std::unique_ptr<QSettings> RaceDayCommands::settings() const
{
    return services_.openSettings();
}

ParticipantNames RaceDayCommands::names() const
{
    QStringList names;
    for (const std::string& name : engine_.names())
        names << QString::fromStdString(name);
    return ParticipantNames(names, QString::fromStdString(engine_.title()));
}

ParticipantNames RaceDayCommands::suggestedNames() const
{
    return loadNames(*settings());
}

void RaceDayCommands::nameFrom(int firstNumber, const QStringList& names)
{
    ParticipantNames kept = this->names();
    const ParticipantNames before = kept;
    for (int i = 0; i < names.size(); ++i) {
        if (!names[i].isEmpty())
            kept.setName(firstNumber + i, names[i]);
    }
    if (kept != before)
        giveNames(engine_, kept);
}

void RaceDayCommands::orderHeatsClick()
{
    guarded([this] {
        if (!gridAvailable())
            return;
        if (window_.beforeChange && !window_.beforeChange())
            return;
        const GridParams params = *engine_.lastRun();
        const std::vector<std::int32_t> before = seatsOf(params, engine_.grid());
        const std::optional<HeatOrderQuality> ordered = orderLastGrid(engine_);
        if (!ordered)
            return;
        // An order that is already the best found is no change: the meeting stays saved.
        const bool changed = seatsOf(params, engine_.grid()) != before;
        if (changed && window_.showReport) {
            window_.showReport(params);
            if (window_.changed)
                window_.changed();
        }
        // Only the heats still to race can move: the drives in a row from the last raced one on.
        if (window_.showStatus)
            window_.showStatus(orderedStatusText(changed,
                                                 measureHeatOrder(params, engine_.grid(), engine_.fixedHeats()).backToBack,
                                                 !restCanBeKept(params, engine_.grid(), engine_.fixedHeats())));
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
    int peoples = window_.peoples ? window_.peoples() : 0;
    if (peoples < 1 && engine_.lastRun())
        peoples = engine_.lastRun()->peoples;
    peoples = std::min(peoples, MaxPeoples);
    const std::optional<ParticipantNames> edited = services_.namesEditor->edit(window_.widget, names(), peoples);
    if (!edited || *edited == names())
        return;
    giveNames(engine_, *edited);
    // Typed names are offered again to the next new meeting.
    storeNames(*settings(), *edited);
    if (window_.changed)
        window_.changed();
}

void RaceDayCommands::exportCsv()
{
    // The form chosen last time is offered first: commas, or semicolons for Excel set to Russian.
    static const QString SemicolonKey = QStringLiteral("csvSemicolons");
    const std::unique_ptr<QSettings> store = settings();
    services_.csvDialog->selectForm(store->value(SemicolonKey, false).toBool() ? 1 : 0);
    const std::optional<QString> chosen = services_.csvDialog->ask(window_.widget, csvPath_);
    if (!chosen)
        return;
    const bool semicolons = services_.csvDialog->selectedForm() == 1;
    store->setValue(SemicolonKey, semicolons);
    csvPath_ = withDefaultExtension(*chosen, QStringLiteral("csv"));
    const GridParams& params = *engine_.lastRun();
    if (auto failure = saveCsvFile(csvPath_, gridCsvBytes(params, engine_.grid(), names(), semicolons ? ';' : ',')))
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
    const GridParams params = *engine_.lastRun();
    const StartChart chart{params, &engine_.grid(), names(), QDate::currentDate(),
                           engine_.fixedHeats()};
    // Without a printer the chart still goes to a PDF file; with one, the
    // preview and the print dialog offer both.
    if (!services_.chartPrintDialog->hasPrinter()) {
        const std::optional<QString> chosen = services_.chartPdfDialog->ask(window_.widget, chartPath_);
        if (!chosen)
            return;
        chartPath_ = withDefaultExtension(*chosen, QStringLiteral("pdf"));
        if (auto failure = exportStartChartPdf(chartPath_, chart))
            throw *failure;
        if (window_.showStatus)
            window_.showStatus(pdfSavedStatusText(SavedPdf::StartChart, QFileInfo(chartPath_).fileName()));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    useChartPage(printer, params.cars);
    services_.chartPrintDialog->exec(window_.widget, printer, [&](QPrinter& target) {
        if (auto failure = printStartChart(target, chart))
            throw *failure;
    });
}

} // namespace tarvelon
