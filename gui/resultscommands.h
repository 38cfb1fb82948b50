#pragma once

#include "engine/day/standings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace tarvelon {

class ManualKeys;
class PrintDialog;
class SaveDialog;

class GridEngine;
class ResultQuestion;
class ResultsWindow;
struct Meeting;

// "Правила подсчета...": the points list and the results dropped.
class RulesEditor {
public:
    virtual ~RulesEditor() = default;
    // The rules as edited; nothing when cancelled.
    virtual std::optional<StandingsRules> edit(QWidget* parent, const StandingsRules& rules) = 0;
};

class QtRulesEditor final : public RulesEditor {
public:
    std::optional<StandingsRules> edit(QWidget* parent, const StandingsRules& rules) override;
};

// "10,6,3,1" (spaces and semicolons too) as a points list; empty text: the
// default. Nothing for a text that is no list of whole numbers from 0.
std::optional<std::vector<int>> pointsListFromText(const QString& text);
QString pointsListText(const std::vector<int>& points);

// What the results commands ask of the world; null: the system's own.
struct ResultsServices {
    ResultQuestion* question = nullptr;
    RulesEditor* rulesEditor = nullptr;
    // "Итоги...": preview and printer, and where its PDF goes without a printer.
    PrintDialog* sheetPrintDialog = nullptr;
    SaveDialog* sheetPdfDialog = nullptr;
    // F1 in the results window.
    ManualKeys* manual = nullptr;
};

// The results of the day: "Результаты..." opens the window where each heat's
// finishing order is typed, "Правила подсчета..." sets how they add up. A
// result reaches the engine only once the meeting file holds it.
class ResultsCommands : public QObject {
    Q_OBJECT
public:
    struct Window {
        QWidget* widget = nullptr;
        std::function<bool()> isRunning;
        // Writes the meeting with the new result to its file (FileCommands::saveNow).
        std::function<bool(const Meeting&)> saveNow;
        // The rules changed: the meeting has unsaved changes.
        std::function<void()> changed;
    };

    // Puts the commands into `menu` before `before`.
    ResultsCommands(GridEngine& engine, Window window, QMenu& menu, QAction* before, ResultsServices services = {});
    ~ResultsCommands() override;

    // Greys or enables the commands for the engine's state as it is now.
    void refresh();
    // Another meeting is open now: an open results window starts on its first heat without a result.
    void meetingReplaced();
    // The results window, once opened; null before.
    ResultsWindow* resultsWindow() const { return resultsWindow_; }

private:
    bool available() const;
    void openResults();
    void editRules();
    void showStandingsSheet();
    bool store(int heat, const HeatResult& result);

    GridEngine& engine_;
    Window window_;
    ResultsServices services_;
    std::unique_ptr<ResultQuestion> ownQuestion_;
    std::unique_ptr<RulesEditor> ownRulesEditor_;
    std::unique_ptr<PrintDialog> ownSheetPrintDialog_;
    std::unique_ptr<SaveDialog> ownSheetPdfDialog_;
    std::unique_ptr<ManualKeys> ownManual_;
    QString sheetPath_;
    QAction* const results_;
    QAction* const rules_;
    QAction* const sheet_;
    ResultsWindow* resultsWindow_ = nullptr;
};

} // namespace tarvelon
