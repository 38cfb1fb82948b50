#pragma once

#include "base/reading.h"
#include "engine/day/meeting.h"

#include <QString>
#include <QStringList>

class QSettings;

namespace tarvelon {

// Longer names are cut: a chart cell or a card has no room for them.
inline constexpr int MaxNameLength = 100;

// The participants' names by number, from 1, and the title of their meeting
// ("Кубок клуба, 3 этап"), which the printed pages carry. A participant
// without a name is shown by number. Names of numbers past the current N are
// kept, so that they come back when N grows again.
class ParticipantNames {
public:
    ParticipantNames() = default;
    // Line i of `names` is participant i + 1.
    explicit ParticipantNames(QStringList names, QString title = {})
        : names_(std::move(names)), title_(std::move(title)) {}

    QString nameOf(int number) const { return number >= 1 && number <= names_.size() ? names_[number - 1] : QString(); }
    // The name, or the number when there is none.
    QString shownAs(int number) const;
    void setName(int number, const QString& name);
    const QStringList& all() const { return names_; }
    // Empty when the meeting has none.
    const QString& title() const { return title_; }
    // Kept as cleanName keeps a name.
    void setTitle(const QString& title);
    bool operator==(const ParticipantNames&) const = default;

private:
    QStringList names_;
    QString title_;
};

// A name as it may be kept: control characters dropped, blanks trimmed, cut
// to MaxNameLength characters; `cut` tells whether it was.
QString cleanName(const QString& raw, bool* cut = nullptr);

// Names read from pasted or loaded text, for participants 1..peoples.
struct NamesText {
    // By number from 1; a line gives the name of the next number, from
    // `firstNumber` on, or, as "number<Tab>name", of that number.
    QList<std::pair<int, QString>> names;
    int cutNames = 0;     // names longer than MaxNameLength
    int ignoredLines = 0; // lines past the last participant, or for no participant
};
NamesText readNamesText(const QString& text, int peoples, int firstNumber = 1);

// What the user is told about a paste or a file that was not taken whole;
// empty when it was.
QString namesNotice(const NamesText& read);

// The names in a file, line i for participant i: UTF-8 or Windows-1251 as
// decodedText tells, lines ended by CR LF, LF or CR; or why it cannot be read.
Reading<NamesText> readNamesFile(const QString& path, int peoples);

// The names and title a meeting carries, and back: the meeting keeps as
// many names as it has participants.
ParticipantNames namesOfMeeting(const Meeting& meeting);
void putNames(Meeting& meeting, const ParticipantNames& names);

// The names and the title remembered between sessions.
ParticipantNames loadNames(QSettings& settings);
void storeNames(QSettings& settings, const ParticipantNames& names);

} // namespace tarvelon
