#pragma once

#include "reportfile.h"
#include "search.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <utility>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace tarvelon {

class DecimalSeparator;
class SaveDialog;
class SearchRunner;
class TForm2;
class TForm3;

// The main window: the report box, the four inputs of a run, the run button
// and the menu. Handlers are public slots; each runs through the error guard.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(GridEngine& engine, SaveDialog& saveDialog, QWidget* parent = nullptr);
    ~TForm1() override;

    // The window that "О программе..." shows; created after this one.
    void setAboutWindow(TForm2& about) { about_ = &about; }
    // The bar that a run shows; created after the about window.
    void setProgressWindow(TForm3& progress);
    // Where the save command writes; the atomic file unless a fault drill replaces it.
    void setReportTargetFactory(ReportTargetFactory makeTarget) { makeReportTarget_ = std::move(makeTarget); }

    // A run is under way on the worker; the window waits for it.
    bool isRunning() const;
    // Blocks until a run under way has ended and its report is written (tests, closing).
    void waitForRun();

    GridEngine& engine() { return engine_; }
    // The separator of the tries text, kept up to date with the locale.
    QChar decimalSeparator() const;
    // The report box's lines as the user sees them, edits included.
    QStringList reportLines() const;

    // Declared in creation order: the panel's controls need the panel.
    QPlainTextEdit* const Memo1;
    QWidget* const Panel1;
    QLabel* const Label3;
    QLineEdit* const Peoples;
    QLabel* const Label4;
    QLineEdit* const Cars;
    QLabel* const Label1;
    QComboBox* const ComboBox1;
    QLabel* const Label5;
    QComboBox* const ComboBox2;
    QPushButton* const Button1;
    QMenu* const N6;
    QAction* const N4;
    QAction* const N2;
    QAction* const N3;
    QAction* const N1;

public slots:
    void Button1Click();
    void PeoplesChange();
    void N4Click();
    void N3Click();
    void N1Click();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpMemo();
    void setUpPanel();
    void setUpMenu();
    void setUpWindow();
    void refreshHeatsList();
    void saveReport();
    void startRun();
    void finishRun();
    void backToIdle();
    void showReport(const GridParams& params);

    GridEngine& engine_;
    SaveDialog& saveDialog_;
    DecimalSeparator* const decimalSeparator_;
    TForm2* about_ = nullptr;
    TForm3* progress_ = nullptr;
    SearchRunner* const runner_;
    // Written by the worker, read once its end has arrived.
    SearchResult runResult_;
    GridParams runParams_;
    QString savePath_;
    ReportTargetFactory makeReportTarget_ = atomicFileTarget;
};

} // namespace tarvelon
