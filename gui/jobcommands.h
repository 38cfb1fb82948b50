#pragma once

#include "engine/planning/grid.h"
#include "gui/searchrunner.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>

class QAction;
class QMenu;

namespace tarvelon {

class CommandContext;
class FileCommands;
class MeetingPlanner;
class MeetingDocument;
class ProgressWindow;

// The texts of a run's four inputs, as typed.
struct RunInputs {
    QString peoples;
    QString cars;
    QString heats;
    QString tries;
    QChar decimalSeparator;
};

// The three long jobs of the window: a run, an improvement and a re-plan.
// Each starts on the worker, shows the progress window, and when it ends
// shows what it came to through the window and hands the meeting to the
// document. The document is busy from the start of a job to its end.
class JobCommands : public QObject {
    Q_OBJECT
public:
    struct Window {
        std::function<RunInputs()> inputs;
        // While a job runs the window's inputs and menu wait; back to idle after.
        std::function<void()> enterRunning;
        std::function<void()> backToIdle;
        std::function<void(const GridParams&, QStringList)> showReport;
        // A meeting's counts that no run of the inputs made, shown in the inputs.
        std::function<void(const GridParams&)> showCounts;
        std::function<void(const QString&)> showStatus;
        // The program's own refusal: a box with OK and Cancel that ends the command.
        std::function<void(const QString&)> refuse;
    };

    // Adds "Улучшить расстановку..." and "Изменить состав..." to `menu`; the
    // run itself is the window's button.
    JobCommands(CommandContext& context, QMenu& menu, Window window, FileCommands& files);
    // Stops a job still running and waits for it: no worker outlives the window.
    ~JobCommands() override;

    void setProgressWindow(ProgressWindow& progress);

    // Each throws the user error of input that does not convert; refusals are shown.
    void startRun();
    void startImprovement();
    void startReplan();

    void requestStop() { runner_->requestStop(); }
    // The window closes: the job stops and neither its outcome nor its failure is shown.
    void stopForClose();

private:
    void finishJob(const JobOutcome& outcome);
    void failJob(std::exception_ptr failure);
    void finish(const SearchOutcome& ended);
    void finish(const ImproveOutcome& ended);
    void finish(const ReplanOutcome& ended);
    // Computed on the worker after an improvement with rest: the trade-off, when it has two choices or more.
    std::vector<RestOption> restOptionsFor(const Meeting& before, const Meeting& restful, ImproveOptions options,
                                           const std::atomic<bool>& stop, ProgressSink& sink);
    // Asks which of the improvement's grids to take and hands it to the document.
    void takeRestOption(const ImproveOutcome& ended);
    void enterRunning();
    void backToIdle();
    std::int32_t progressPosition() const;
    // Improving and changing the lineup need a meeting and no job under way.
    void refresh();
    MeetingPlanner& planner() const;

    CommandContext& context_;
    MeetingDocument& document_;
    Window window_;
    QAction* const improve_;
    QAction* const replan_;
    FileCommands& files_;
    SearchRunner* const runner_;
    ProgressWindow* progress_ = nullptr;
    double improveSeconds_ = 10.0;
    QElapsedTimer runClock_;
    // Raised once the user has asked to close mid-job: the job ends without
    // building a report, and neither its outcome nor its failure is shown.
    std::atomic<bool> closing_{false};
};

} // namespace tarvelon
