#pragma once

#include "base/reportfile.h"
#include "gui/boardcommands.h"
#include "gui/heatvoice.h"
#include "gui/racedaycommands.h"
#include "gui/resultscommands.h"
#include "gui/seasoncommands.h"

#include <QSettings>

#include <functional>
#include <memory>

class QWidget;

namespace tarvelon {

class DurationQuestion;
class LineupQuestion;
class ManualKeys;
class MeetingDocument;
class MessageBoxes;
class OpenDialog;
class PrintDialog;
class RacedHeatsQuestion;
class RestChoiceQuestion;
class SaveChangesQuestion;
class SwapQuestion;
class SaveDialog;

// Where the user's choices are kept: names typed last, folders, the board's port.
using SettingsFactory = std::function<std::unique_ptr<QSettings>()>;

// What the commands ask of the world, each replaceable so that tests can
// answer instead of a person. A null one stands for the system's own, which
// the context makes once for every command.
struct CommandServices {
    // "Сохранить результаты...": where the text goes.
    SaveDialog* saveDialog = nullptr;
    // "Экспорт в PDF...": where the PDF goes.
    SaveDialog* pdfDialog = nullptr;
    PrintDialog* printDialog = nullptr;
    // "Улучшить расстановку...": for how long.
    DurationQuestion* durationQuestion = nullptr;
    // After an improvement with rest that cost score or meetings: which grid to take.
    RestChoiceQuestion* restChoiceQuestion = nullptr;
    // The program's own refusals and notices; null: the boxes in use, as the
    // error display shows the failures of the handlers.
    MessageBoxes* messageBoxes = nullptr;
    // Where the save command writes; the atomic file unless a fault drill replaces it.
    ReportTargetFactory makeReportTarget = atomicFileTarget;
    // "Открыть...": which report to read.
    OpenDialog* openDialog = nullptr;
    // "Изменить состав...": what changed on the day.
    LineupQuestion* lineupQuestion = nullptr;
    // "Поменять гонщиков...": which two seats.
    SwapQuestion* swapQuestion = nullptr;
    // "Сохранить встречу...": where the meeting file goes.
    SaveDialog* meetingDialog = nullptr;
    // "Сохранить изменения во встрече?" before unsaved changes are lost.
    SaveChangesQuestion* saveChangesQuestion = nullptr;
    // How many heats of an opened report were run.
    RacedHeatsQuestion* racedHeatsQuestion = nullptr;
    // Heat order, names, CSV and start chart.
    RaceDayServices raceDay{};
    // Results of the day and the scoring rules.
    ResultsServices results{};
    // "Чемпионат...".
    SeasonServices season{};
    // "Табло".
    BoardServices board{};
    // "Объявлять заезды": the voice; null: the system's speech.
    HeatVoiceFactory heatVoice;
    // F1 in every window of the program.
    ManualKeys* manual = nullptr;
    // The user's settings; null: the program's own store.
    SettingsFactory settings;
};

// What every command reaches the world through, made once for the program:
// the main window, the open meeting, whether a job owns it, the settings,
// the message boxes and every dialog and question.
class CommandContext {
public:
    // Fills in every service not given with the system's own.
    CommandContext(MeetingDocument& document, CommandServices given = {});
    ~CommandContext();
    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;

    MeetingDocument& document() const { return document_; }
    // The main window: the parent of every dialog; set once it is made.
    QWidget* window() const { return window_; }
    void setWindow(QWidget* window) { window_ = window; }
    const CommandServices& services() const { return services_; }
    std::unique_ptr<QSettings> settings() const { return services_.settings(); }
    // Looked up when shown, so that boxes put in use later count too.
    MessageBoxes& boxes() const;
    // A job on the worker owns the meeting: no command reads or changes it meanwhile.
    bool isBusy() const;

private:
    struct Own;

    MeetingDocument& document_;
    QWidget* window_ = nullptr;
    CommandServices services_;
    std::unique_ptr<Own> own_;
};

} // namespace tarvelon
