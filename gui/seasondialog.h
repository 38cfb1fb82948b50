#pragma once

#include "engine/day/season.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QLabel;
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
};

class QtSeasonFilesDialog final : public SeasonFilesDialog {
public:
    std::optional<QStringList> askFiles(QWidget* parent, const QString& folder) override;
    std::optional<QString> askFolder(QWidget* parent, const QString& folder) override;
};

// The championship table: the rows in a table, the similar names under it,
// how many worst rounds to leave out, and the buttons that choose the files
// and print or save the table. It only shows; SeasonCommands acts on its signals.
class SeasonDialog : public QDialog {
    Q_OBJECT
public:
    explicit SeasonDialog(QWidget* parent = nullptr);

    void showTable(const SeasonTable& table, const QStringList& notes);
    int dropWorst() const;

signals:
    void filesWanted();
    void folderWanted();
    void dropChanged(int dropWorst);
    void printWanted();
    void pdfWanted();
    void csvWanted();

private:
    QTableWidget* table_;
    QLabel* similar_;
    QSpinBox* drop_;
    QPushButton* print_;
    QPushButton* pdf_;
    QPushButton* csv_;
};

} // namespace tarvelon
