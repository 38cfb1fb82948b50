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

class QWidget;

namespace tarvelon {

class DurationQuestion;
class FileCommands;
class GridEngine;
class LineupQuestion;
class MessageBoxes;
class RaceDayCommands;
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
// shows what it came to through the window and marks the meeting changed.
class JobCommands : public QObject {
    Q_OBJECT
public:
    struct Window {
        QWidget* widget = nullptr;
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
        std::function<MessageBoxes&()> boxes;
        // A run put a new meeting in the place of the one shown.
        std::function<void()> meetingReplaced;
    };
    struct Services {
        DurationQuestion* duration = nullptr;
        LineupQuestion* lineup = nullptr;
    };

    JobCommands(GridEngine& engine, Window window, Services services, FileCommands& files, RaceDayCommands& raceDay);
    // Stops a job still running and waits for it: no worker outlives the window.
    ~JobCommands() override;

    void setProgressWindow(ProgressWindow& progress);
    bool isRunning() const { return runner_->isRunning(); }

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
    void enterRunning();
    void backToIdle();
    std::int32_t progressPosition() const;

    GridEngine& engine_;
    Window window_;
    Services services_;
    FileCommands& files_;
    RaceDayCommands& raceDay_;
    SearchRunner* const runner_;
    ProgressWindow* progress_ = nullptr;
    double improveSeconds_ = 10.0;
    QElapsedTimer runClock_;
    // Raised once the user has asked to close mid-job: the job ends without
    // building a report, and neither its outcome nor its failure is shown.
    std::atomic<bool> closing_{false};
};

} // namespace tarvelon
