/*
 * Starts the command line program: the first command that recognizes the arguments gets them, and
 * otherwise a new starting grid is planned. A new grid passes through the checks of counts and
 * files, the search, an optional improvement and an optional ordering of the heats to the writing,
 * with one meeting handed from step to step. Ctrl-C sets a flag that the long steps are given, so
 * that they can stop early and the best grid so far is still written. An exception that escapes a
 * command or the search becomes a message and an exit status.
 */
#include "base/exceptionmessage.h"
#include "base/reportfile.h"
#include "base/resttext.h"
#include "base/uierror.h"
#include "cli/boardcommand.h"
#include "cli/carscommand.h"
#include "cli/classescommand.h"
#include "cli/cliapplication.h"
#include "cli/clicommon.h"
#include "cli/filechecks.h"
#include "cli/editcommand.h"
#include "cli/finalscommand.h"
#include "cli/fromreportcommand.h"
#include "cli/options.h"
#include "cli/pdfreport.h"
#include "cli/racedayfiles.h"
#include "cli/reportoutput.h"
#include "cli/replancommand.h"
#include "cli/restchoicecommand.h"
#include "cli/historycommand.h"
#include "cli/resultscommand.h"
#include "cli/seasoncommand.h"
#include "cli/terminalprogress.h"
#include "engine/planning/improve.h"
#include "engine/planning/order.h"
#include "engine/planning/planner.h"

#include <QDate>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace tarvelon;

namespace {

// Never reset, so a Ctrl-C during the search also skips the improvement and the ordering after it.
// It is atomic because the signal handler may write it at any moment while other code reads it.
std::atomic<bool> interrupted{false};

// Does nothing but set the flag: printing, allocating memory or taking a lock is not allowed in a
// signal handler.
extern "C" void onInterrupt(int)
{
    interrupted = true;
}

// The cheap checks come first, the search next and the files last. A run stopped after its first
// grid still writes its files, but returns a status of its own.
int run(const CliOptions& options)
{
    tarvelon::MeetingPlanner planner;
    if (const auto refusal = tarvelon::MeetingPlanner::checkRun(options.params, nullptr))
        return failedWith(uiErrorOf(*refusal));
    // Every file is checked before the search, so that a bad one costs no
    // waiting and leaves no output half made.
    if (const auto refusal = checkGridFiles({}, options.raceDay, options.pdfPath, options.outputPath))
        return failedWith(*refusal);
    // Read before the search, so that a bad names file is refused without a wait, but put into the
    // meeting only after the last step that may replace the meeting.
    auto names = readRaceDayNames(options.raceDay, options.params.peoples);
    if (const UiError* failure = failureOf(names))
        return failedWith(*failure);
    // The seed is optional, so a seed of 0 counts as given.
    if (options.seed)
        planner.useFixedSeed(*options.seed);
    tarvelon::Meeting today;
    today.date = QDate::currentDate().toString(Qt::ISODate).toStdString();
    tarvelon::SearchOptions searchOptions;
    searchOptions.threads = options.threads;

    const bool onTerminal = isatty(STDERR_FILENO) == 1;
    TerminalProgress terminal(stderr, options.params.tries);
    tarvelon::NullProgress quiet;
    // The live progress is used only when standard error is a terminal, which keeps it out of log
    // files and pipes. The cast gives both branches of the conditional the same base type; two
    // different sink classes would not compile here.
    tarvelon::ProgressSink& sink = onTerminal ? static_cast<tarvelon::ProgressSink&>(terminal) : quiet;
    announceStage(options.ready, "поиск начат");
    tarvelon::Planned<tarvelon::SearchResult> planned =
        planner.findBestGrid(options.params, sink, &interrupted, searchOptions, &today);
    const tarvelon::SearchResult& result = planned.result;
    // Only the meeting is moved out of `planned`; `result` refers to its other member and stays
    // valid to the end of the function.
    tarvelon::Meeting meeting = std::move(planned.meeting);
    // Comes before the messages below, which go to the same standard error as the progress.
    terminal.finish();

    // The counts were checked above: whatever the search fails with, no report is written.
    if (result.failure)
        return failedWith(notWritten(uiErrorOf(*result.failure)));
    // Stopped with no grid made, there is nothing to write. With one grid or more the run goes on
    // and ends as interrupted but written.
    if (result.stopped && result.gridsMade == 0)
        return failedWith(
            UiError(QStringLiteral("остановлено до первой готовой таблицы, отчет не записан"), UiError::Kind::NotDone));

    if (result.constructed)
        std::fprintf(stderr, "tarvelon-cli: случайные таблицы не складываются, решетка составлена из случайных перестановок участников\n");
    // The parser leaves the seconds unset for "--improve 0", so a zero does not get this far.
    if (options.improveSeconds && result.gridsMade > 0 && !interrupted) {
        ImproveOptions improveOptions;
        improveOptions.seconds = *options.improveSeconds;
        improveOptions.threads = options.threads;
        improveOptions.rest = options.rest;
        improveOptions.seed = options.seed;
        announceStage(options.ready, "улучшение начато");
        // The two ways treat a failure differently. A rest choice that cannot be taken ends the
        // run with nothing written; a failed plain improvement is only reported, and the grid from
        // the search is kept and written.
        if (options.restChoice) {
            if (!takeRestChoice(meeting, improveOptions, *options.restChoice, &interrupted))
                return NotWritten;
        } else if (tarvelon::Planned<ImproveResult> better = planner.improve(meeting, improveOptions, &interrupted);
                   better.result.failure) {
            printError(uiErrorOf(*better.result.failure).message());
        } else {
            const ImproveResult& improved = better.result;
            meeting = std::move(better.meeting);
            std::fprintf(stderr,
                         "tarvelon-cli: %s с %lld до %lld (нижняя граница %lld), "
                         "%s, %s%s\n",
                         // Only rest can raise the score.
                         improved.bestScore > improved.startScore ? "ради отдыха между заездами оценка выросла"
                                                                  : "улучшено",
                         static_cast<long long>(improved.startScore), static_cast<long long>(improved.bestScore),
                         static_cast<long long>(improved.lowerBound),
                         meetingsRangeText(improved.fewestMeetings, improved.mostMeetings).toUtf8().constData(),
                         backToBackText(improved.backToBack, improveOptions.rest, improved.restImpossible)
                             .toUtf8()
                             .constData(),
                         // The score cannot see twins: say it where there are any.
                         improved.twinPairs > 0
                             ? (QStringLiteral("; ") + twinsText(improved.twinPairs)).toUtf8().constData()
                             : "");
        }
    }

    // Follows the improvement, which replaces the whole meeting and with it any order set earlier.
    // If no order comes back, the heats stay as they are.
    if (options.raceDay.order && !interrupted) {
        if (auto ordered = tarvelon::MeetingPlanner::order(meeting))
            meeting = std::move(ordered->meeting);
    }
    // A PDF asked for without -o is the only copy: standard output stays empty.
    putNames(meeting, std::get<ParticipantNames>(names));
    if (const auto failure = writeGridFiles(options.raceDay, options.pdfPath, options.outputPath,
                                            options.pdfPath.isEmpty(), meeting))
        return failedWith(*failure);
    // `result.stopped` tells of the search alone; the flag also covers a Ctrl-C during a later
    // step. The files are already written here, and the separate status lets a script tell a
    // shortened run from a full one.
    if (result.stopped || interrupted) {
        std::fprintf(stderr, "tarvelon-cli: остановлено, записана лучшая из %.0f таблиц\n", result.gridsMade);
        return InterruptedButWritten;
    }
    return Written;
}

// A fault no command catches itself (no memory for the tables or the
// report, any other fault of the engine): said, not aborted.
int failedWithCurrentException()
{
    // To be called only inside a catch block: elsewhere there is no current exception to take the
    // message from.
    return failedWith(UiError(messageOf(std::current_exception()), UiError::Kind::NotDone));
}

} // namespace

// The order of the tests below matters where arguments fit more than one command: the first that
// recognizes them wins and its status ends the program. Arguments that none recognizes are parsed
// as a new search.
int main(int argc, char** argv)
{
    // First of all: from here on Ctrl-C stops the work instead of killing the program.
    std::signal(SIGINT, onInterrupt);
    // Past a file size limit a write then fails with EFBIG, which the
    // atomic write reports (exit 1, the earlier file kept), instead of the
    // signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    const CliApplication app(argc, argv);
    const QStringList& arguments = app.arguments();
    try {
        if (isBoardCommand(arguments))
            return runBoardCommand(arguments);
        if (isClassesCommand(arguments))
            return runClassesCommand(arguments, interrupted);
        if (isReplanCommand(arguments))
            return runReplanCommand(arguments, interrupted);
        if (isFinalsCommand(arguments))
            return runFinalsCommand(arguments);
        if (isHistoryCommand(arguments))
            return runHistoryCommand(arguments);
        if (isResultsCommand(arguments))
            return runResultsCommand(arguments);
        if (isEditCommand(arguments))
            return runEditCommand(arguments);
        if (isSeasonCommand(arguments))
            return runSeasonCommand(arguments);
        if (isCarsCommand(arguments))
            return runCarsCommand(arguments);
        if (isFromReportCommand(arguments))
            return runFromReportCommand(arguments);
    } catch (...) {
        return failedWithCurrentException();
    }
    // Holds help, version, an error or the options. The first three return below, so the options
    // are surely there when `run` is called.
    const CliRequest request = parseCommandLine(arguments);
    if (std::holds_alternative<CliHelp>(request)) {
        // Help that was asked for is a success and goes to standard output. The usage of a new
        // command has to be added to this sum to be shown.
        std::fputs((cliUsage() + replanUsage() + fromReportUsage() + resultsUsage() + historyUsage() + editUsage() + finalsUsage() + classesUsage() + seasonUsage() + carsUsage() + boardUsage()).toUtf8().constData(), stdout);
        return Written;
    }
    if (std::holds_alternative<CliVersion>(request)) {
        std::fputs(cliVersion().toUtf8().constData(), stdout);
        return Written;
    }
    if (const auto* error = std::get_if<UiError>(&request))
        return usageFailure(*error);
    try {
        return run(std::get<CliOptions>(request));
    } catch (...) {
        return failedWithCurrentException();
    }
}
