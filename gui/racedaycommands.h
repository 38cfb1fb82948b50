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

class CommandContext;
class MeetingDocument;
class NamesEditor;
class ParticipantNames;
class SaveDialog;
class PrintDialog;

// What the race-day commands ask of the world.
struct RaceDayServices {
    // "Участники...".
    NamesEditor* namesEditor = nullptr;
    // "Экспорт в CSV...": where the CSV goes.
    SaveDialog* csvDialog = nullptr;
    // "Таблица заездов...": preview and printer, and where its PDF goes.
    PrintDialog* chartPrintDialog = nullptr;
    SaveDialog* chartPdfDialog = nullptr;
};

// The menu commands that make the grid something a meeting is run from:
// the heat order, the participants' names, the CSV and the start chart. They
// act on the document's meeting and are greyed while there is none or a job
// owns it.
class RaceDayCommands : public QObject {
    Q_OBJECT
public:
    struct Window {
        // Shows the report of the meeting's grid under these counts.
        std::function<void(const GridParams&)> showReport;
        // The number of participants typed in the window, or 0.
        std::function<int()> peoples;
        // Before the heats are reordered: false when the user cancels
        // (a report's raced heats are asked first).
        std::function<bool()> beforeChange;
        // Tells in the status bar what a command came to.
        std::function<void(const QString&)> showStatus;
    };

    // Adds the commands to `menu`.
    RaceDayCommands(CommandContext& context, QMenu& menu, Window window);
    ~RaceDayCommands() override;

    // Greys or enables the commands for the document as it is now.
    void refresh();

private slots:
    void orderHeatsClick();
    void participantsClick();
    void exportCsvClick();
    void startChartClick();

private:
    QAction* addCommand(QMenu& menu, const QString& text, const char* name);
    bool gridAvailable() const;
    void editNames();
    void exportCsv();
    void showStartChart();

    CommandContext& context_;
    MeetingDocument& document_;
    Window window_;
    const RaceDayServices& services_;
    QString csvPath_;
    QString chartPath_;
    QAction* const orderHeats_;
    QAction* const participants_;
    QAction* const exportCsv_;
    QAction* const startChart_;
};

} // namespace tarvelon
