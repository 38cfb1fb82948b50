/*
 * Takes the meeting through the three long jobs, each in the same steps. A start method checks the
 * inputs and asks its questions while the window is still idle, then calls enterRunning() and
 * gives the runner a lambda that works on copies. The lambda returns its outcome, report lines
 * included, and finishJob() passes it to the finish() overload of its type; an exception comes
 * back through failJob(). The document keeps its old meeting until a finish() step calls
 * jobChanged(), so a failed or declined job changes nothing in it. closing_ is shared with the
 * worker and silences both ends of a job.
 */
#include "gui/jobcommands.h"

#include "base/numbertexts.h"
#include "base/uierror.h"
#include "engine/planning/improve.h"
#include "engine/planning/order.h"
#include "engine/planning/report.h"
#include "engine/planning/score.h"
#include "engine/planning/planner.h"
#include "engine/planning/search.h"
#include "gui/commandcontext.h"
#include "gui/meetingdocument.h"
#include "gui/progresswindow.h"
#include "gui/durationquestion.h"
#include "gui/errordisplay.h"
#include "gui/filecommands.h"
#include "gui/lineupdialog.h"
#include "gui/reportfiller.h"
#include "gui/restchoicedialog.h"
#include "gui/statustext.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QSettings>

#include <memory>

#include <variant>

namespace tarvelon {
namespace {

// How long a re-plan searches at most; small meetings end at their bound long before.
constexpr double ReplanSeconds = 3.0;

// Rest is offered as a choice where the improvement with it ended above the
// bound or with pairs that never meet; not over raced heats, which a grid
// without rest would have to keep too.
bool restMayCost(const Meeting& before, const Planned<ImproveResult>& improved)
{
    // A failed or stopped improvement gives no sound comparison, so nothing is offered after it.
    if (improved.result.failure || improved.result.stopped || before.racedHeats > 0)
        return false;
    // With a best score of 12 over a bound of 10 the answer is yes at once. With 10 over 10 the
    // table is built to count misses, and with none of those the second improvement is spared.
    return improved.result.bestScore > improved.result.lowerBound ||
           meetingTotals(paramsOf(improved.meeting), *tableOf(improved.meeting)).misses > 0;
}

// A run stopped before its first grid has nothing new to show.
bool hasReport(const SearchResult& result)
{
    // Asked twice, by the worker before it builds the lines and by finish() before it shows them,
    // so both must use this one test. Stopped with 0 grids gives no report, stopped with 1 gives
    // one.
    return !result.failure && (!result.stopped || result.gridsMade > 0);
}

} // namespace

// The menu owns both actions; this object keeps pointers to them. Members are initialised in the
// order they are declared, so the improvement stands above the re-plan in the menu.
JobCommands::JobCommands(CommandContext& context, QMenu& menu, Window window, FileCommands& files)
    : QObject(context.window()),
      context_(context),
      document_(context.document()),
      window_(std::move(window)),
      improve_(menu.addAction(QStringLiteral("&Улучшить расстановку..."))),
      replan_(menu.addAction(QStringLiteral("&Изменить состав..."))),
      files_(files),
      runner_(new SearchRunner(this))
{
    improve_->setObjectName(QStringLiteral("N7"));
    improve_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    replan_->setObjectName(QStringLiteral("N21"));
    // Qt does not support exceptions that escape a slot, so both commands run inside guarded().
    connect(improve_, &QAction::triggered, this, [this] { guarded([this] { startImprovement(); }); });
    connect(replan_, &QAction::triggered, this, [this] { guarded([this] { startReplan(); }); });
    // Whatever starts a job on the runner, the meeting is the job's until it ends.
    connect(runner_, &SearchRunner::started, this, [this] { document_.setBusy(true); });
    connect(runner_, &SearchRunner::finished, this, &JobCommands::finishJob);
    connect(runner_, &SearchRunner::failed, this, &JobCommands::failJob);
    connect(&document_, &MeetingDocument::changed, this, &JobCommands::refresh);
    // Sets the first state by hand; later ones follow the document's changed signal.
    refresh();
}

MeetingPlanner& JobCommands::planner() const
{
    return document_.planner();
}

void JobCommands::refresh()
{
    // This greys the items but is not the sole gate: the start methods test for a running job and
    // a missing meeting themselves.
    const bool available = document_.hasMeeting() && !document_.isBusy();
    improve_->setEnabled(available);
    replan_->setEnabled(available);
}

// The runner is a child of this object, yet ~QObject would delete it too late, after window_,
// runClock_ and closing_ are gone. Deleting it here also takes it off the child list, so it is not
// deleted twice.
JobCommands::~JobCommands()
{
    // The worker writes into this object's members: it must end before they do.
    delete runner_;
}

// Call it once, before the first job: a second call would connect another window without
// disconnecting the first. Until then progress_ is null, which the other methods allow for.
void JobCommands::setProgressWindow(ProgressWindow& progress)
{
    progress_ = &progress;
    connect(runner_, &SearchRunner::progressChanged, progress_, &ProgressWindow::setPosition);
    connect(progress_, &ProgressWindow::stopRequested, runner_, &SearchRunner::requestStop);
}

// Read on the calling thread as each job starts and handed to the runner as its starting position.
std::int32_t JobCommands::progressPosition() const
{
    return progress_ ? progress_->position() : 0;
}

void JobCommands::stopForClose()
{
    if (!runner_->isRunning())
        return;
    // Raised before the stop is requested: the worker reads the flag as soon as its search
    // returns, and would otherwise build a report nobody sees.
    closing_ = true;
    runner_->requestStop();
    runner_->waitForFinished();
    // Lowered once the wait is over; left up, it would swallow the outcome of any later job.
    closing_ = false;
}

// Everything that can refuse or throw early comes before enterRunning(), so those exits leave the
// window as it was. After it, each exit has to restore the idle state itself.
void JobCommands::startRun()
{
    if (context_.isBusy())
        return;
    const RunInputs typed = window_.inputs();
    const std::int32_t cars = valueOrThrow(toInteger(typed.cars));
    const std::int32_t peoples = valueOrThrow(toInteger(typed.peoples));
    const std::int32_t heats = valueOrThrow(toInteger(typed.heats));
    // Equal numbers pass: 6 cars for 6 participants is allowed, 7 cars for 6 is refused.
    if (cars > peoples) {
        window_.refuse(QString::fromUtf8(MoreCarsThanPeoples));
        return;
    }
    // A run makes a new meeting: one with heats run is replaced only when the user agrees,
    // and a saved one with unsaved changes is offered for saving first.
    if (!document_.agreesToReplace(Replacement::NewRun, context_.boxes()))
        return;
    if (!document_.path().isEmpty() && !files_.setAside())
        return;

    enterRunning();
    // The tries are read with the bar already up, as a run always did; a bad text ends it.
    const Reading<double> tries = toFloat(typed.tries, typed.decimalSeparator);
    // No job has started yet, so no finish() will come to undo enterRunning(); this exit and the
    // refusal below must do it.
    if (const UiError* failure = failureOf(tries)) {
        backToIdle();
        throw *failure;
    }
    const GridParams params = makeParams(peoples, cars, heats, std::get<double>(tries));
    auto refusal = checkParams(params);
    // The check against the present meeting is made when the parameters alone are in order, so the
    // first refusal found is the one shown.
    if (!refusal)
        refusal = MeetingPlanner::checkRun(params, &document_.meeting());
    if (refusal) {
        backToIdle();
        showFailure(*refusal, context_.boxes());
        return;
    }
    window_.showStatus({});
    // Read again in finish(), so the time shown covers building the report as well as the search.
    runClock_.start();
    // A run without tries shows this meeting again; a new one keeps its names, title and rules.
    Meeting current = document_.meeting();
    // Changes the copy; the document keeps its own date unless the run ends with a report.
    current.date = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // The lambda outlives this call, so it holds params and current by value. It may use `this`
    // because the destructor waits for the worker.
    runner_->start(
        [this, params, current](const std::atomic<bool>& stop, ProgressSink& sink) -> JobOutcome {
            Planned<SearchResult> planned = planner().findBestGrid(params, sink, &stop, {}, &current);
            SearchOutcome outcome{params, planned.result, std::move(planned.meeting), {}};
            // Building the lines here keeps that work off the window's thread.
            if (hasReport(outcome.result) && !closing_)
                outcome.report = reportLinesOf(params, *tableOf(outcome.meeting));
            return outcome;
        },
        progressPosition());
}

// Improves the grid the document holds, so the inputs must still describe it; they are compared
// with the document's params and not used to make new ones.
void JobCommands::startImprovement()
{
    if (context_.isBusy())
        return;
    const std::optional<GridParams>& lastRun = document_.params();
    if (!lastRun) {
        window_.refuse(QStringLiteral("Улучшать нечего: сначала расставьте участников кнопкой «Расставить»."));
        return;
    }
    const GridParams params = *lastRun;
    const RunInputs typed = window_.inputs();
    const auto reads = [](const QString& text, std::int32_t number) { return valueOf(toInteger(text)) == number; };
    // With 20 participants in the last run and 21 in the field now, the improvement is refused.
    // The tries are left out, as the improvement takes its limit in seconds.
    const bool inputsMatch = reads(typed.peoples, params.peoples) && reads(typed.cars, params.cars)
                             && reads(typed.heats, params.heats);
    if (!inputsMatch) {
        window_.refuse(QStringLiteral("Участники, машины или заезды изменились после расстановки. "
                                      "Нажмите «Расставить», затем улучшайте."));
        return;
    }
    if (!files_.ensureRacedHeatsKnown())
        return;
    const std::unique_ptr<QSettings> store = context_.settings();
    const bool restBefore = store->value(QString::fromLatin1(ImproveRestKey), false).toBool();
    const std::optional<ImproveChoice> choice = context_.services().durationQuestion->ask(context_.window(), {improveSeconds_, restBefore});
    if (!choice)
        return;
    // The seconds last as long as this object and start at 10. The rest tick goes to the settings,
    // where startReplan() reads it too, and is written when it has changed.
    improveSeconds_ = choice->seconds;
    if (choice->rest != restBefore)
        store->setValue(QString::fromLatin1(ImproveRestKey), choice->rest);

    enterRunning();
    window_.showStatus({});
    ImproveOptions options;
    options.seconds = choice->seconds;
    options.rest = choice->rest;
    // The meeting is copied into the lambda, so the worker reads a fixed snapshot.
    runner_->start(
        [this, params, options, meeting = document_.meeting()](const std::atomic<bool>& stop,
                                                               ProgressSink& sink) -> JobOutcome {
            Planned<ImproveResult> planned = planner().improve(meeting, options, &stop, &sink);
            // The meeting is copied out of `planned`, not moved, because restMayCost() and
            // restOptionsFor() below still need it.
            ImproveOutcome outcome{params, planned.result, planned.meeting, {}, options.rest, {}};
            if (!outcome.result.failure && !closing_)
                outcome.report = reportLinesOf(params, *tableOf(outcome.meeting));
            if (options.rest && !closing_ && restMayCost(meeting, planned))
                outcome.restOptions = restOptionsFor(meeting, planned.meeting, options, stop, sink);
            return outcome;
        },
        progressPosition());
}

// Runs the improvement a second time without rest and lists the choices between the two grids. An
// empty answer means there is nothing to ask, and the restful grid is then taken as it is.
std::vector<RestOption> JobCommands::restOptionsFor(const Meeting& before, const Meeting& restful,
                                                    ImproveOptions options, const std::atomic<bool>& stop,
                                                    ProgressSink& sink)
{
    // The same improvement without rest gives the other end of the trade-off.
    options.rest = false;
    // Starts from the meeting as it was before, not from the restful one, so both results grow
    // from the same grid. It gets the same seconds again: with 10 chosen, the two searches are
    // given 10 each.
    const Planned<ImproveResult> best = planner().improve(before, options, &stop, &sink);
    if (best.result.failure || best.result.stopped || stopRequested(&stop))
        return {};
    const GridParams params = paramsOf(restful);
    std::vector<RestChoice> choices = restChoicesOf(params, *tableOf(restful), *tableOf(best.meeting), &stop);
    // A single choice is no question, and a stop may have cut the list short.
    if (choices.size() < 2 || stopRequested(&stop))
        return {};
    std::vector<RestOption> offered;
    for (RestChoice& choice : choices) {
        // The same meeting, improved: it keeps its identity as after any improvement.
        Meeting meeting = restful;
        // Replaces the heats alone, so whatever else the meeting carries stays as in `restful`.
        meeting.heats = meetingOfGrid(params, *choice.grid).heats;
        QStringList report = reportLinesOf(params, *choice.grid);
        // The choice is moved away here, so its grid has to be read for the heats and the report
        // before this line.
        offered.push_back({std::move(choice), std::move(meeting), std::move(report)});
    }
    return offered;
}

// Needs a meeting but, unlike an improvement, does not compare the inputs with it: the change
// comes from the dialog alone.
void JobCommands::startReplan()
{
    if (context_.isBusy())
        return;
    if (!document_.hasMeeting()) {
        window_.refuse(QStringLiteral("Изменять нечего: сначала расставьте участников кнопкой «Расставить» "
                                      "или откройте отчет."));
        return;
    }
    const std::optional<LineupAnswer> answer = context_.services().lineupQuestion->ask(context_.window(), document_.meeting());
    if (!answer)
        return;

    enterRunning();
    window_.showStatus({});
    ReplanOptions options;
    options.newHeats = answer->newHeats;
    options.seconds = ReplanSeconds;
    // The meeting's rest choice, as last ticked for an improvement, holds for its new heats too.
    options.rest = context_.settings()->value(QString::fromLatin1(ImproveRestKey), false).toBool();
    const LineupChange change = answer->change;
    const QStringList newcomerNames = answer->newcomerNames;
    // Newcomers are numbered on from the present lineup: after 20 participants the first is 21. It
    // is taken now, while the document still has the old count.
    const int firstNewcomer = document_.params()->peoples + 1;
    runner_->start(
        [this, change, options, newcomerNames, firstNewcomer,
         meeting = document_.meeting()](const std::atomic<bool>& stop, ProgressSink& sink) -> JobOutcome {
            Planned<ReplanResult> planned = planner().replan(meeting, change, options, &stop, &sink);
            ReplanOutcome outcome{planned.result, std::move(planned.meeting), {}, newcomerNames, firstNewcomer,
                                  options.rest};
            // The report uses the parameters the re-plan returned, since the old ones no longer
            // describe the new lineup.
            if (!outcome.result.failure && !closing_)
                outcome.report = reportLinesOf(outcome.result.params, *tableOf(outcome.meeting));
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
    // The visit picks the finish() overload by the type of outcome; a job with a new outcome type
    // needs an overload of its own or this will not compile.
    guarded([&] { std::visit([this](const auto& ended) { finish(ended); }, outcome); });
}

void JobCommands::failJob(std::exception_ptr failure)
{
    // The tables keep the last grid that was shown; the failure goes to the one error display.
    if (closing_) {
        backToIdle();
        return;
    }
    // Rethrowing inside guarded() treats a worker's exception like one thrown by a command. The
    // window goes idle first, so the progress window is gone before the error is handled.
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
        showFailure(*result.failure, context_.boxes());
        return;
    }
    // Read before any window work, which would otherwise count as run time; 1500 ms becomes 1.5.
    const double seconds = static_cast<double>(runClock_.elapsed()) / 1000.0;
    // Idle first: the report box's fill keeps the read-only state it finds.
    backToIdle();
    if (!hasReport(result)) {
        window_.showStatus(stoppedEmptyStatusText());
        return;
    }
    window_.showReport(ended.params, ended.report);
    // A run makes another meeting, so it announces more than the improvement and the re-plan,
    // which report a changed grid alone.
    document_.jobChanged(MeetingDocument::Change::Replaced | MeetingDocument::Change::Grid
                             | MeetingDocument::Change::Results,
                         ended.meeting, ended.params);
    const std::unique_ptr<HeatTable> grid = tableOf(ended.meeting);
    RunSummary summary;
    summary.totals = meetingTotals(ended.params, *grid);
    summary.lowerBound = scoreLowerBound(ended.params);
    summary.grids = result.gridsMade;
    summary.seconds = seconds;
    summary.stopped = result.stopped;
    summary.restful = backToBackWhenOrdered(ended.params, *grid) == 0;
    window_.showStatus(runStatusText(summary));
}

void JobCommands::finish(const ImproveOutcome& ended)
{
    backToIdle();
    if (ended.result.failure) {
        showFailure(*ended.result.failure, context_.boxes());
        return;
    }
    // restOptionsFor() returns either nothing or at least two options, so this separates a real
    // question from the plain result.
    if (ended.restOptions.size() > 1) {
        takeRestOption(ended);
        return;
    }
    window_.showReport(ended.params, ended.report);
    document_.jobChanged(MeetingDocument::Change::Grid, ended.meeting, ended.params);
    const ImproveResult& improved = ended.result;
    window_.showStatus(improvedStatusText(improved, ended.rest));
}

// Nothing has reached the document yet, so declining here drops the improvement altogether, the
// restful grid included.
void JobCommands::takeRestOption(const ImproveOutcome& ended)
{
    // Built in the order of restOptions, so the index answered fits both lists.
    std::vector<RestChoice> choices;
    for (const RestOption& option : ended.restOptions)
        choices.push_back(option.choice);
    const std::optional<std::size_t> taken =
        context_.services().restChoiceQuestion->ask(context_.window(), choices, recommendedRestChoice(choices));
    // An index past the end is treated like a cancelled question.
    if (!taken || *taken >= choices.size()) {
        window_.showStatus(QStringLiteral("Вариант не выбран: расстановка прежняя."));
        return;
    }
    const RestOption& option = ended.restOptions[*taken];
    window_.showReport(ended.params, option.report);
    document_.jobChanged(MeetingDocument::Change::Grid, option.meeting, ended.params);
    window_.showStatus(restChoiceStatusText(choices, *taken, ended.result.lowerBound));
}

void JobCommands::finish(const ReplanOutcome& ended)
{
    backToIdle();
    if (ended.result.failure) {
        showFailure(*ended.result.failure, context_.boxes());
        return;
    }
    // The inputs must follow the new counts: if the lineup grew from 20 to 22 and the field still
    // said 20, startImprovement() would find a mismatch and refuse.
    window_.showCounts(ended.result.params);
    window_.showReport(ended.result.params, ended.report);
    document_.jobChanged(MeetingDocument::Change::Grid, ended.meeting, ended.result.params);
    // Comes after jobChanged(), because the newcomers' numbers exist in the new meeting and not in
    // the old one.
    document_.nameFrom(ended.firstNewcomer, ended.newcomerNames);
    window_.showStatus(replannedStatusText(ended.result, ended.rest));
    // Told last, when the new grid and its status are already in place; the result is kept in
    // spite of the excess.
    if (ended.result.carExcess > 0)
        showInformation(QStringLiteral("Не удалось раздать машины поровну: лишних поездок на той же машине — %1. "
                                       "Попробуйте другое число новых заездов.")
                            .arg(ended.result.carExcess),
                        context_.boxes());
}

// Marks the document busy at once rather than waiting for the runner's started signal, because
// startRun() still has checks to make in between.
void JobCommands::enterRunning()
{
    document_.setBusy(true);
    window_.enterRunning();
    if (progress_)
        progress_->showCentredOn(context_.window());
}

// Undoes enterRunning(), and is needed on each way out of a job, closing included; without it the
// document would stay busy and both menu items grey.
void JobCommands::backToIdle()
{
    if (progress_)
        progress_->hide();
    window_.backToIdle();
    document_.setBusy(false);
}

} // namespace tarvelon
