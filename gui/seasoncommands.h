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

class MessageBoxes;
class PrintDialog;
class SaveDialog;
class SeasonDialog;
class SeasonFilesDialog;

// What the season asks of the world; null: the system's own.
struct SeasonServices {
    SeasonFilesDialog* filesDialog = nullptr;
    // "Сделать таблицу без них?" when some files cannot be used; null: the boxes in use.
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
    // Puts the command into `menu` before `before`.
    SeasonCommands(QWidget* window, QMenu& menu, QAction* before, SeasonServices services = {});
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

    QWidget* window_;
    SeasonServices services_;
    std::unique_ptr<SeasonFilesDialog> ownFilesDialog_;
    std::unique_ptr<PrintDialog> ownPrintDialog_;
    std::unique_ptr<SaveDialog> ownPdfDialog_;
    std::unique_ptr<SaveDialog> ownCsvDialog_;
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
