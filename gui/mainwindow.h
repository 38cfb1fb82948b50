#pragma once

#include "engine/planning/grid.h"
#include "gui/boardcommands.h"
#include "gui/commandcontext.h"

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
class FileCommands;
class JobCommands;
class MeetingDocument;
class MessageBoxes;
class RaceDayCommands;
class ReportFiller;
class ResultsCommands;
class AboutWindow;
class ProgressWindow;

// The main window: the report box, the four inputs of a run, the run button
// and the menu, whose commands reach the meeting through `context`. Handlers
// are private slots, each run through the error guard.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(CommandContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The board's commands and windows.
    BoardCommands& board() const { return *board_; }

    // The window that "О программе..." shows; created after this one.
    void setAboutWindow(AboutWindow& about) { about_ = &about; }
    // The bar that a run shows; created after the about window.
    void setProgressWindow(ProgressWindow& progress);

    // A run is under way on the worker; the window waits for it.
    bool isRunning() const;
    MeetingDocument& document() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void runClick();
    void participantsChanged();
    void exitClick();
    void aboutClick();
    void firstShow();
    void reportEdited();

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
    // Shows the document's meeting just opened from `fileName`.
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
    QAction* const aboutAction_;
    QLabel* const statusText_;
    QShortcut* const stopKey_;
    QAction* menuSeparator_ = nullptr;
    QAction* exitAction_ = nullptr;

    CommandContext& context_;
    DecimalSeparator* const decimalSeparator_;
    AboutWindow* about_ = nullptr;
    // Puts long reports into reportBox_ by slices; readers of the box wait for the rest.
    ReportFiller* const reportFiller_;
    FileCommands* files_ = nullptr;
    JobCommands* jobs_ = nullptr;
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
