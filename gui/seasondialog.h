#pragma once

#include "engine/day/seasondocument.h"

#include <QDialog>
#include <QStringList>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvelon {

// Where the meeting files of a season come from, behind an interface so that
// tests can answer instead of a person.
class SeasonFilesDialog {
public:
    virtual ~SeasonFilesDialog() = default;
    // Several meeting files chosen together, or nothing when cancelled.
    virtual std::optional<QStringList> askFiles(QWidget* parent, const QString& folder) = 0;
    // A folder whose meeting files make the season, or nothing when cancelled.
    virtual std::optional<QString> askFolder(QWidget* parent, const QString& folder) = 0;
    // A season file to open, or where to save one (`preset` fills the name); nothing when cancelled.
    virtual std::optional<QString> askSeasonToOpen(QWidget* parent, const QString& folder) = 0;
    virtual std::optional<QString> askSeasonToSave(QWidget* parent, const QString& preset) = 0;
};

class QtSeasonFilesDialog final : public SeasonFilesDialog {
public:
    std::optional<QStringList> askFiles(QWidget* parent, const QString& folder) override;
    std::optional<QString> askFolder(QWidget* parent, const QString& folder) override;
    std::optional<QString> askSeasonToOpen(QWidget* parent, const QString& folder) override;
    std::optional<QString> askSeasonToSave(QWidget* parent, const QString& preset) override;
};

// The season and its championship table: the title, the rounds (added,
// removed, moved, renamed), the rows in a table, the similar names under it
// to confirm as one person, how many worst rounds to leave out, whether
// unfinished rounds count, and the buttons that open and save the season and
// print or save the table. It only shows; SeasonCommands acts on its signals.
class SeasonDialog : public QDialog {
    Q_OBJECT
public:
    explicit SeasonDialog(QWidget* parent = nullptr);

    // The document's choices and round list, the current round kept where it can be.
    void showSeason(const SeasonDocument& season, const QStringList& roundTexts);
    void showTable(const SeasonTable& table, const QStringList& notes);
    int dropWorst() const;
    bool countUnfinished() const;
    QString title() const;
    int currentRound() const; // -1 for none
    void setCurrentRound(int round);
    QString roundName() const;
    QString pointsText() const; // "25, 18, 15"; empty for the meeting points

signals:
    void filesWanted();
    void folderWanted();
    void dropChanged(int dropWorst);
    void printWanted();
    void pdfWanted();
    void csvWanted();
    void openWanted();
    void saveWanted();
    void addRoundWanted();
    void removeRoundWanted();
    void moveRoundWanted(int by); // -1 up, +1 down
    void roundRenamed();
    void titleChanged();
    void unfinishedChanged();
    void pointsChanged();
    // The similar names, as shown, confirmed one person spelled as `shown`.
    void mergeWanted(const SimilarNames& similar, const QString& shown);

private:
    void similarChosen();
    void roundChosen();

    QLineEdit* title_;
    QListWidget* rounds_;
    QLineEdit* roundName_;
    QPushButton* removeRound_;
    QPushButton* roundUp_;
    QPushButton* roundDown_;
    QTableWidget* table_;
    QLabel* similar_;
    QSpinBox* drop_;
    QCheckBox* unfinished_;
    QLineEdit* points_;
    QComboBox* similarPairs_;
    QComboBox* mergeShown_;
    QPushButton* merge_;
    QPushButton* print_;
    QPushButton* pdf_;
    QPushButton* csv_;
    QPushButton* save_;
    std::vector<SimilarNames> pairs_;
    bool showing_ = false; // filling the controls: their signals are not the user's
};

} // namespace tarvelon
