#pragma once

#include "base/participantnames.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace tarvelon {

// Edits the participants' names, behind an interface so that tests can answer.
class NamesEditor {
public:
    virtual ~NamesEditor() = default;
    // The names the user confirmed for participants 1..peoples, or nothing
    // when the dialog was cancelled.
    virtual std::optional<ParticipantNames> edit(QWidget* parent, const ParticipantNames& names, int peoples) = 0;
};

// "Участники": the meeting's title, and a table of numbers 1..N (read only)
// and names. Pasting a spreadsheet's column, or "number<Tab>name" lines,
// fills it; what was not taken whole is said under the table.
class ParticipantsDialog : public QDialog {
    Q_OBJECT
public:
    ParticipantsDialog(const ParticipantNames& names, int peoples, QWidget* parent = nullptr);

    // The names as edited; those past N as they came.
    ParticipantNames names() const;
    // Puts pasted text in from the current row on (or where its numbers say).
    void paste(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ParticipantNames original_;
    int peoples_;
    QLineEdit* const title_;
    QTableWidget* const table_;
    QLabel* const notice_;
};

class QtNamesEditor final : public NamesEditor {
public:
    std::optional<ParticipantNames> edit(QWidget* parent, const ParticipantNames& names, int peoples) override;
};

} // namespace tarvelon
