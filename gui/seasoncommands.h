#pragma once

#include "engine/day/season.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace tarvelon {

class CommandContext;
class MessageBoxes;
class PrintDialog;
class SaveDialog;
class SeasonDialog;
class SeasonFilesDialog;

// What the season asks of the world.
struct SeasonServices {
    SeasonFilesDialog* filesDialog = nullptr;
    // "Сделать таблицу без них?" when some files cannot be used; null: the program's boxes.
    MessageBoxes* questions = nullptr;
    PrintDialog* printDialog = nullptr;
    SaveDialog* pdfDialog = nullptr;
    SaveDialog* csvDialog = nullptr;
};

// "Чемпионат...": the championship table of several meeting files, in a
// dialog of its own that prints it and saves it as PDF and CSV. Independent
// of the meeting in the main window.
class SeasonCommands : public QObject {
    Q_OBJECT
public:
    // Adds the command to `menu`.
    SeasonCommands(CommandContext& context, QMenu& menu);
    ~SeasonCommands() override;

    QAction* action() const { return action_; }
    // The dialog, made the first time the command runs; null before.
    SeasonDialog* dialog() const { return dialog_; }

private slots:
    void seasonClick();
    void filesClick();
    void folderClick();
    void dropChanged(int dropWorst);
    void printClick();
    void pdfClick();
    void csvClick();

private:
    void load(const QStringList& paths);
    void rebuild();
    QString lastFolder() const;

    CommandContext& context_;
    QWidget* window_;
    const SeasonServices& services_;
    QAction* const action_;
    SeasonDialog* dialog_ = nullptr;
    std::vector<SeasonRound> rounds_;
    QStringList paths_;
    QStringList sameMeetingNotes_; // files left out as another file of their meeting was read
    SeasonTable table_;
    QString pdfPath_;
    QString csvPath_;
};

// The question when some files of a season cannot be used: the problems, a
// line each, and whether to make the table from the others.
QString seasonProblemsText(const QStringList& problems);

} // namespace tarvelon
