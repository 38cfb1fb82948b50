#pragma once

#include "engine/day/seasondocument.h"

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
struct SeasonFiles;

// What the season asks of the world.
struct SeasonServices {
    SeasonFilesDialog* filesDialog = nullptr;
    // "Сделать таблицу без них?" when some files cannot be used; null: the program's boxes.
    MessageBoxes* questions = nullptr;
    PrintDialog* printDialog = nullptr;
    SaveDialog* pdfDialog = nullptr;
    SaveDialog* csvDialog = nullptr;
};

// "Чемпионат...": the season as a document of its own (opened, edited and
// saved as a season file) and its championship table, in a dialog of its
// own that prints it and saves it as PDF and CSV. Independent of the meeting
// in the main window.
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
    void openClick();
    void saveClick();
    void addRoundClick();
    void removeRoundClick();
    void moveRound(int by);
    void roundRenamed();
    void titleChanged();
    void unfinishedChanged();
    void pointsChanged();
    void merge(const SimilarNames& similar, const QString& shown);
    void printClick();
    void pdfClick();
    void csvClick();

private:
    void load(const QStringList& paths);
    // Whether to go on without the files that cannot be used; throws when none can.
    bool acceptProblems(const SeasonFiles& files);
    // The window shows the season and its table anew.
    void refresh();
    QString roundText(std::size_t round) const;
    std::string defaultName(std::size_t round) const;
    QString lastFolder() const;

    CommandContext& context_;
    QWidget* window_;
    const SeasonServices& services_;
    QAction* const action_;
    SeasonDialog* dialog_ = nullptr;
    SeasonDocument season_;         // each round's file a path to open
    QString seasonPath_;            // where the season was opened or saved; empty before
    std::vector<SeasonRound> rounds_; // as season_.rounds, read
    QStringList sameMeetingNotes_;  // files left out as another file of their meeting was read
    SeasonTable table_;
    QString pdfPath_;
    QString csvPath_;
};

// The question when some files of a season cannot be used: the problems, a
// line each, and whether to make the table from the others.
QString seasonProblemsText(const QStringList& problems);

} // namespace tarvelon
