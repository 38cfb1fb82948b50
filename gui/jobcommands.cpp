#include "gui/jobcommands.h"

#include "base/numbertexts.h"
#include "base/uierror.h"
#include "engine/planning/improve.h"
#include "engine/planning/order.h"
#include "engine/planning/report.h"
#include "engine/planning/score.h"
#include "engine/planning/search.h"
#include "gui/progresswindow.h"
#include "gui/durationquestion.h"
#include "gui/errordisplay.h"
#include "gui/filecommands.h"
#include "gui/lineupdialog.h"
#include "gui/meetingloss.h"
#include "gui/racedaycommands.h"
#include "gui/reportfiller.h"
#include "gui/statustext.h"

#include <QDate>
#include <QSettings>

#include <memory>

#include <variant>

namespace tarvelon {
namespace {

// How long a re-plan searches at most; small meetings end at their bound long before.
constexpr double ReplanSeconds = 3.0;

// A run stopped before its first grid has nothing new to show.
bool hasReport(const SearchResult& result)
{
    return !result.failure && (!result.stopped || result.gridsMade > 0);
}

} // namespace

JobCommands::JobCommands(GridEngine& engine, Window window, Services services, FileCommands& files,
                         RaceDayCommands& raceDay)
    : QObject(window.widget),
      engine_(engine),
      window_(std::move(window)),
      services_(services),
      files_(files),
      raceDay_(raceDay),
      runner_(new SearchRunner(this))
{
    connect(runner_, &SearchRunner::finished, this, &JobCommands::finishJob);
    connect(runner_, &SearchRunner::failed, this, &JobCommands::failJob);
}

JobCommands::~JobCommands()
{
    // The worker writes into this object's members: it must end before they do.
    delete runner_;
}

void JobCommands::setProgressWindow(ProgressWindow& progress)
{
    progress_ = &progress;
    connect(runner_, &SearchRunner::progressChanged, progress_, &ProgressWindow::setPosition);
    connect(progress_, &ProgressWindow::stopRequested, runner_, &SearchRunner::requestStop);
}

std::int32_t JobCommands::progressPosition() const
{
    return progress_ ? progress_->position() : 0;
}

void JobCommands::stopForClose()
{
    if (!runner_->isRunning())
        return;
    closing_ = true;
    runner_->requestStop();
    runner_->waitForFinished();
    closing_ = false;
}

void JobCommands::startRun()
{
    if (runner_->isRunning())
        return;
    const RunInputs typed = window_.inputs();
    const std::int32_t cars = valueOrThrow(toInteger(typed.cars));
    const std::int32_t peoples = valueOrThrow(toInteger(typed.peoples));
    const std::int32_t heats = valueOrThrow(toInteger(typed.heats));
    if (cars > peoples) {
        window_.refuse(QString::fromUtf8(MoreCarsThanPeoples));
        return;
    }
    // A run makes a new meeting: one with heats run is replaced only when the user agrees,
    // and a saved one with unsaved changes is offered for saving first.
    if (engine_.lastRun() && !agreesToReplace(engine_.meeting(), Replacement::NewRun, window_.boxes()))
        return;
    if (!files_.meetingPath().isEmpty() && !files_.setAside())
        return;

    enterRunning();
    // The tries are read with the bar already up, as a run always did; a bad text ends it.
    const Reading<double> tries = toFloat(typed.tries, typed.decimalSeparator);
    if (const UiError* failure = failureOf(tries)) {
        backToIdle();
        throw *failure;
    }
    const GridParams params = makeParams(peoples, cars, heats, std::get<double>(tries));
    auto refusal = checkParams(params);
    if (!refusal)
        refusal = engine_.checkRun(params);
    if (refusal) {
        backToIdle();
        showFailure(*refusal, window_.boxes());
        return;
    }
    window_.showStatus({});
    runClock_.start();
    engine_.setDate(QDate::currentDate().toString(Qt::ISODate).toStdString());
    runner_->start(
        [this, params](const std::atomic<bool>& stop, ProgressSink& sink) -> JobOutcome {
            SearchOutcome outcome{params, engine_.findBestGrid(params, sink, &stop), {}};
            if (hasReport(outcome.result) && !closing_)
                outcome.report = reportLinesOf(params, engine_.grid());
            return outcome;
        },
        progressPosition());
}

void JobCommands::startImprovement()
{
    if (runner_->isRunning())
        return;
    const std::optional<GridParams>& lastRun = engine_.lastRun();
    if (!lastRun) {
        window_.refuse(QStringLiteral("Улучшать нечего: сначала расставьте участников кнопкой «Расставить»."));
        return;
    }
    const GridParams params = *lastRun;
    const RunInputs typed = window_.inputs();
    const auto reads = [](const QString& text, std::int32_t number) { return valueOf(toInteger(text)) == number; };
    const bool inputsMatch = reads(typed.peoples, params.peoples) && reads(typed.cars, params.cars)
                             && reads(typed.heats, params.heats);
    if (!inputsMatch) {
        window_.refuse(QStringLiteral("Участники, машины или заезды изменились после расстановки. "
                                      "Нажмите «Расставить», затем улучшайте."));
        return;
    }
    if (!files_.ensureRacedHeatsKnown())
        return;
    const std::unique_ptr<QSettings> store = raceDay_.settings();
    const bool restBefore = store->value(QString::fromLatin1(ImproveRestKey), false).toBool();
    const std::optional<ImproveChoice> choice = services_.duration->ask(window_.widget, {improveSeconds_, restBefore});
    if (!choice)
        return;
    improveSeconds_ = choice->seconds;
    if (choice->rest != restBefore)
        store->setValue(QString::fromLatin1(ImproveRestKey), choice->rest);

    enterRunning();
    window_.showStatus({});
    ImproveOptions options;
    options.seconds = choice->seconds;
    options.rest = choice->rest;
    runner_->start(
        [this, params, options](const std::atomic<bool>& stop, ProgressSink& sink) -> JobOutcome {
            ImproveOutcome outcome{params, engine_.improve(options, &stop, &sink), {}, options.rest};
            if (!outcome.result.failure && !closing_)
                outcome.report = reportLinesOf(params, engine_.grid());
            return outcome;
        },
        progressPosition());
}

void JobCommands::startReplan()
{
    if (runner_->isRunning())
        return;
    if (!engine_.lastRun()) {
        window_.refuse(QStringLiteral("Изменять нечего: сначала расставьте участников кнопкой «Расставить» "
                                      "или откройте отчет."));
        return;
    }
    const std::optional<LineupAnswer> answer = services_.lineup->ask(window_.widget, engine_.meeting());
    if (!answer)
        return;

    enterRunning();
    window_.showStatus({});
    ReplanOptions options;
    options.newHeats = answer->newHeats;
    options.seconds = ReplanSeconds;
    // The meeting's rest choice, as last ticked for an improvement, holds for its new heats too.
    options.rest = raceDay_.settings()->value(QString::fromLatin1(ImproveRestKey), false).toBool();
    const LineupChange change = answer->change;
    const QStringList newcomerNames = answer->newcomerNames;
    const int firstNewcomer = engine_.lastRun()->peoples + 1;
    runner_->start(
        [this, change, options, newcomerNames, firstNewcomer](const std::atomic<bool>& stop,
                                                               ProgressSink& sink) -> JobOutcome {
            ReplanOutcome outcome{engine_.replan(change, options, &stop, &sink), {}, newcomerNames, firstNewcomer,
                                  options.rest};
            if (!outcome.result.failure && !closing_)
                outcome.report = reportLinesOf(outcome.result.params, engine_.grid());
            return outcome;
        },
        progressPosition());
}

void JobCommands::finishJob(const JobOutcome& outcome)
{
    if (closing_) {
        backToIdle();
        return;
    }
    guarded([&] { std::visit([this](const auto& ended) { finish(ended); }, outcome); });
}

void JobCommands::failJob(std::exception_ptr failure)
{
    // The tables keep the last grid that was shown; the failure goes to the one error display.
    if (closing_) {
        backToIdle();
        return;
    }
    guarded([&] {
        backToIdle();
        std::rethrow_exception(failure);
    });
}

void JobCommands::finish(const SearchOutcome& ended)
{
    const SearchResult& result = ended.result;
    if (result.failure) {
        backToIdle();
        showFailure(*result.failure, window_.boxes());
        return;
    }
    const double seconds = static_cast<double>(runClock_.elapsed()) / 1000.0;
    // Idle first: the report box's fill keeps the read-only state it finds.
    backToIdle();
    if (!hasReport(result)) {
        window_.showStatus(stoppedEmptyStatusText());
        return;
    }
    window_.showReport(ended.params, ended.report);
    files_.meetingReplaced();
    if (window_.meetingReplaced)
        window_.meetingReplaced();
    RunSummary summary;
    summary.totals = meetingTotals(ended.params, engine_.grid());
    summary.lowerBound = scoreLowerBound(ended.params);
    summary.grids = result.gridsMade;
    summary.seconds = seconds;
    summary.stopped = result.stopped;
    summary.restful = backToBackWhenOrdered(ended.params, engine_.grid()) == 0;
    window_.showStatus(runStatusText(summary));
}

void JobCommands::finish(const ImproveOutcome& ended)
{
    backToIdle();
    if (ended.result.failure) {
        showFailure(*ended.result.failure, window_.boxes());
        return;
    }
    window_.showReport(ended.params, ended.report);
    files_.meetingChanged();
    const ImproveResult& improved = ended.result;
    window_.showStatus(improvedStatusText(improved, ended.rest));
}

void JobCommands::finish(const ReplanOutcome& ended)
{
    backToIdle();
    if (ended.result.failure) {
        showFailure(*ended.result.failure, window_.boxes());
        return;
    }
    raceDay_.nameFrom(ended.firstNewcomer, ended.newcomerNames);
    window_.showCounts(ended.result.params);
    window_.showReport(ended.result.params, ended.report);
    files_.lineupChanged();
    window_.showStatus(replannedStatusText(ended.result, ended.rest));
    if (ended.result.carExcess > 0)
        showInformation(QStringLiteral("Не удалось раздать машины поровну: лишних поездок на той же машине — %1. "
                                       "Попробуйте другое число новых заездов.")
                            .arg(ended.result.carExcess),
                        window_.boxes());
}

void JobCommands::enterRunning()
{
    window_.enterRunning();
    if (progress_)
        progress_->showCentredOn(window_.widget);
}

void JobCommands::backToIdle()
{
    if (progress_)
        progress_->hide();
    window_.backToIdle();
}

} // namespace tarvelon
