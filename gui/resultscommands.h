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

class CommandContext;
class FileCommands;
class MeetingDocument;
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

// What the results commands ask of the world.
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
// result reaches the document only once the meeting file holds it.
class ResultsCommands : public QObject {
    Q_OBJECT
public:
    // Adds the commands to `menu`; a stored result is written by `files`.
    ResultsCommands(CommandContext& context, QMenu& menu, FileCommands& files);
    ~ResultsCommands() override;

    // The results window, once opened; null before.
    ResultsWindow* resultsWindow() const { return resultsWindow_; }

private:
    bool available() const;
    // Follows the document: the commands greyed or not, the results window
    // on the meeting as it is now, on its first open heat when it is another one.
    void follow(unsigned what);
    void openResults();
    void editRules();
    void showStandingsSheet();
    bool store(int heat, const HeatResult& result);
    bool undoResultChange();
    bool clearForRerun(int heat);

    CommandContext& context_;
    MeetingDocument& document_;
    FileCommands& files_;
    const ResultsServices& services_;
    QString sheetPath_;
    QAction* const results_;
    QAction* const rules_;
    QAction* const sheet_;
    ResultsWindow* resultsWindow_ = nullptr;
};

} // namespace tarvelon
