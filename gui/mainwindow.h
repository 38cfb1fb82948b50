#pragma once

#include "base/reportfile.h"
#include "gui/boardcommands.h"
#include "engine/planning/search.h"
#include "gui/filecommands.h"
#include "gui/heatvoice.h"
#include "gui/racedaycommands.h"
#include "gui/resultscommands.h"
#include "gui/seasoncommands.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QShortcut;

namespace tarvelon {

class DecimalSeparator;
class JobCommands;
class DurationQuestion;
class LineupQuestion;
class ManualKeys;
class OpenDialog;
class MessageBoxes;
class PrintDialog;
class RacedHeatsQuestion;
class SaveChangesQuestion;
class ReportFiller;
class SaveDialog;
class AboutWindow;
class ProgressWindow;

// What the main window asks of the world, each replaceable so that tests can
// answer instead of a person. A null dialog or question stands for the
// system's own, which the window then makes for itself.
struct MainWindowServices {
    // "Сохранить результаты...": where the text goes.
    SaveDialog* saveDialog = nullptr;
    // "Экспорт в PDF...": where the PDF goes.
    SaveDialog* pdfDialog = nullptr;
    PrintDialog* printDialog = nullptr;
    // "Улучшить расстановку...": for how long.
    DurationQuestion* durationQuestion = nullptr;
    // The window's own refusals and notices; null: the boxes in use, as the
    // error display shows the failures of the handlers.
    MessageBoxes* messageBoxes = nullptr;
    // Where the save command writes; the atomic file unless a fault drill replaces it.
    ReportTargetFactory makeReportTarget = atomicFileTarget;
    // "Открыть...": which report to read.
    OpenDialog* openDialog = nullptr;
    // "Изменить состав...": what changed on the day.
    LineupQuestion* lineupQuestion = nullptr;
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
    // F1 in the main window, and in the results and board windows unless they have their own.
    ManualKeys* manual = nullptr;
};

// The main window: the report box, the four inputs of a run, the run button
// and the menu. Handlers are private slots, each run through the error guard.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(GridEngine& engine, MainWindowServices services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The board's commands and windows.
    BoardCommands& board() const { return *board_; }

    // The window that "О программе..." shows; created after this one.
    void setAboutWindow(AboutWindow& about) { about_ = &about; }
    // The bar that a run shows; created after the about window.
    void setProgressWindow(ProgressWindow& progress);

    // A run is under way on the worker; the window waits for it.
    bool isRunning() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void runClick();
    void participantsChanged();
    void improveClick();
    void exitClick();
    void aboutClick();
    void firstShow();
    void reportEdited();
    void replanClick();

private:
    void setUpMemo();
    void setUpPanel();
    void setUpMenu();
    void setUpWindow();
    void setUpStatusBar();
    // The separator of the tries text, kept up to date with the locale.
    QChar decimalSeparator() const;
    // The report box's lines as the user sees them, edits included.
    QStringList reportLines() const;
    MessageBoxes& boxes() const;
    // The program's own refusal of a run: OK and Cancel, no icon; either ends the click.
    void refuse(const QString& text) const;
    void refreshHeatsList();
    // A key in «Заездов»: digits choose the count typed, as a field would; true when taken.
    bool typeIntoHeats(const QKeyEvent& key);
    // While a job runs the inputs and the menu wait and the report box is read-only;
    // Esc stops the job from the main window too.
    void enterRunning();
    void backToIdle();
    void showReport(const GridParams& params);
    void showReport(const GridParams& params, QStringList lines);
    void showStatus(const QString& text);
    // Improving needs a grid made by a run.
    void updateImproveItem();
    // Shows the engine's meeting just opened from `fileName`.
    void showOpened(const QString& fileName);
    // The counts of a grid that no run of the inputs made (a report read, a
    // re-planned meeting), shown in the inputs; a heat count the list does not offer is added.
    void showCounts(const GridParams& params);

    // Declared in creation order: the panel's controls need the panel.
    QPlainTextEdit* const reportBox_;
    QWidget* const inputPanel_;
    QLabel* const participantsLabel_;
    QLineEdit* const participantsEdit_;
    QLabel* const carsLabel_;
    QLineEdit* const carsEdit_;
    QLabel* const heatsLabel_;
    QComboBox* const heatsList_;
    QLabel* const triesLabel_;
    QComboBox* const triesList_;
    QPushButton* const runButton_;
    QMenu* const menu_;
    QAction* const saveReportAction_;
    QAction* const pdfAction_;
    QAction* const printAction_;
    QAction* const improveAction_;
    QAction* const menuSeparator_;
    QAction* const exitAction_;
    QAction* const aboutAction_;
    QLabel* const statusText_;
    QShortcut* const stopKey_;
    QAction* const openAction_;
    QAction* const replanAction_;

    GridEngine& engine_;
    // Every dialog and question filled in: the given ones or the window's own below.
    MainWindowServices services_;
    std::unique_ptr<SaveDialog> ownSaveDialog_;
    std::unique_ptr<SaveDialog> ownPdfDialog_;
    std::unique_ptr<PrintDialog> ownPrintDialog_;
    std::unique_ptr<DurationQuestion> ownDurationQuestion_;
    std::unique_ptr<OpenDialog> ownOpenDialog_;
    std::unique_ptr<LineupQuestion> ownLineupQuestion_;
    std::unique_ptr<SaveDialog> ownMeetingDialog_;
    std::unique_ptr<SaveChangesQuestion> ownSaveChangesQuestion_;
    std::unique_ptr<RacedHeatsQuestion> ownRacedHeatsQuestion_;
    std::unique_ptr<ManualKeys> ownManual_;
    DecimalSeparator* const decimalSeparator_;
    AboutWindow* about_ = nullptr;
    // Puts long reports into reportBox_ by slices; readers of the box wait for the rest.
    ReportFiller* const reportFiller_;
    RaceDayCommands* raceDay_ = nullptr;
    FileCommands* files_ = nullptr;
    JobCommands* jobs_ = nullptr;
    ResultsCommands* results_ = nullptr;
    BoardCommands* board_ = nullptr;
    // The counts of the run whose report the box shows; gone once the box is emptied.
    std::optional<GridParams> reportParams_;
    // Digits typed into «Заездов» one after another: the count being typed.
    // Ctrl+A, a pause or leaving the list starts a new one.
    QString typedHeats_;
    QElapsedTimer typedHeatsClock_;
    // Where the keyboard was when a job started, to put it back afterwards.
    QPointer<QWidget> focusBeforeRun_;
};

} // namespace tarvelon
