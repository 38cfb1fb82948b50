#pragma once

#include "engine/planning/grid.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QSettings;
class QMenu;
class QWidget;

namespace tarvelon {

class GridEngine;
class NamesEditor;
class ParticipantNames;
class SaveDialog;
class PrintDialog;

// What the race-day commands ask of the world; null: the system's own.
struct RaceDayServices {
    // "Участники...".
    NamesEditor* namesEditor = nullptr;
    // "Экспорт в CSV...": where the CSV goes.
    SaveDialog* csvDialog = nullptr;
    // "Таблица заездов...": preview and printer, and where its PDF goes.
    PrintDialog* chartPrintDialog = nullptr;
    SaveDialog* chartPdfDialog = nullptr;
    // Where the names are remembered; null: the user's settings.
    std::function<std::unique_ptr<QSettings>()> openSettings;
};

// The menu commands that make the grid something a meeting is run from:
// the heat order, the participants' names, the CSV and the start chart. They
// act on the engine's last grid and are greyed while there is none or a run
// is under way.
class RaceDayCommands : public QObject {
    Q_OBJECT
public:
    struct Window {
        QWidget* widget = nullptr;
        // Shows the report of the engine's grid under these counts.
        std::function<void(const GridParams&)> showReport;
        std::function<bool()> isRunning;
        // The number of participants typed in the window, or 0.
        std::function<int()> peoples;
        // Before the heats are reordered: false when the user cancels
        // (a report's raced heats are asked first).
        std::function<bool()> beforeChange;
        // The meeting changed: its order or its names.
        std::function<void()> changed;
        // Tells in the status bar what a command came to.
        std::function<void(const QString&)> showStatus;
    };

    // Puts the commands into `menu` before `before`.
    RaceDayCommands(GridEngine& engine, Window window, QMenu& menu, QAction* before, RaceDayServices services = {});
    ~RaceDayCommands() override;

    // Greys or enables the commands for the engine's state as it is now.
    void refresh();

    // The meeting's names and title.
    ParticipantNames names() const;
    // Gives participants `firstNumber` on the meeting's `names`; an empty
    // one leaves that number's name as it was.
    void nameFrom(int firstNumber, const QStringList& names);
    // The names last typed, the suggestion for a new meeting.
    ParticipantNames suggestedNames() const;
    // Where the names and the window's other choices are remembered.
    std::unique_ptr<QSettings> settings() const;

private slots:
    void orderHeatsClick();
    void participantsClick();
    void exportCsvClick();
    void startChartClick();

private:
    QAction* addCommand(QMenu& menu, QAction* before, const QString& text, const char* name);
    bool gridAvailable() const;
    void editNames();
    void exportCsv();
    void showStartChart();

    GridEngine& engine_;
    Window window_;
    RaceDayServices services_;
    std::unique_ptr<NamesEditor> ownNamesEditor_;
    std::unique_ptr<SaveDialog> ownCsvDialog_;
    std::unique_ptr<PrintDialog> ownChartPrintDialog_;
    std::unique_ptr<SaveDialog> ownChartPdfDialog_;
    QString csvPath_;
    QString chartPath_;
    QAction* const orderHeats_;
    QAction* const participants_;
    QAction* const exportCsv_;
    QAction* const startChart_;
};

} // namespace tarvelon
