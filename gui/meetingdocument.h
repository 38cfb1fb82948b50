#pragma once

#include "engine/day/meeting.h"
#include "engine/failure.h"
#include "engine/planning/grid.h"
#include "gui/meetingloss.h"

#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelon {

class MeetingPlanner;
class MessageBoxes;
class ParticipantNames;

// The open meeting, its file and whether the file holds it as it stands.
// Every change of the meeting goes through here and is told once by
// changed(): the title, the menus, the results window and both boards follow
// that signal alone. The jobs run on the planner over a copy of the meeting
// while the document is busy, and hand back the meeting they made.
class MeetingDocument : public QObject {
    Q_OBJECT
public:
    enum class Change : unsigned {
        Replaced = 0x01, // another meeting: a run, an opened file
        Grid = 0x02,     // the heats: an order, an improvement, a change of lineup, the raced heats
        Results = 0x04,
        Details = 0x08,  // names, title, rules
        File = 0x10,     // the file's path or the modified state
        Busy = 0x20,     // a job took the meeting or gave it back
    };
    Q_DECLARE_FLAGS(Changes, Change)

    explicit MeetingDocument(MeetingPlanner& planner, QObject* parent = nullptr);

    // Before the first run or file there is no meeting, only the names a new one starts with.
    bool hasMeeting() const { return params_.has_value(); }
    const Meeting& meeting() const { return meeting_; }
    // The counts of the meeting's grid; none without a meeting.
    const std::optional<GridParams>& params() const { return params_; }
    // What the jobs run on.
    MeetingPlanner& planner() const { return planner_; }

    // The meeting file; empty while no file holds the meeting.
    const QString& path() const { return path_; }
    bool isModified() const { return modified_; }
    // The file's name, or "Новая встреча".
    QString displayName() const;

    // A job on the worker owns the meeting: nothing changes the meeting until it hands back its own.
    bool isBusy() const { return busy_; }
    void setBusy(bool busy);

    // A report was opened and nobody has said yet which of its heats were run.
    bool racedHeatsUnknown() const { return racedHeatsUnknown_; }

    // What replacing the meeting would lose: its raced heats, its results and
    // the heats the board has moved past; nothing when nothing is lost.
    std::optional<MeetingLoss> lossOfReplacing() const;
    // Asks before the meeting is replaced when that loses anything: true when
    // nothing is lost or the user agrees.
    bool agreesToReplace(Replacement by, MessageBoxes& boxes) const;
    // The heats the board shows as run beyond the raced ones ("Следующий заезд").
    void setHeatsRunOnBoard(std::int32_t heats) { heatsRunOnBoard_ = heats; }

    // A job made `meeting` of `params`: `what` tells how. A new run
    // (Replaced) is a new meeting that no file holds yet.
    void jobChanged(Changes what, const Meeting& meeting, const GridParams& params);
    // A meeting read from `path`, saved as it stands; refused ones change nothing.
    std::optional<Failure> adoptOpened(const Meeting& meeting, const QString& path);
    // A report read back: a new meeting that no file holds, its raced heats unknown.
    void adoptReport(const GridParams& params, const HeatTable& grid, const ParticipantNames& names);
    // `meeting` is now in the file at `path`: the document holds it, saved.
    std::optional<Failure> adoptSaved(const Meeting& meeting, const QString& path);

    std::optional<Failure> storeResult(std::int32_t heat, const HeatResult& result);
    // Edits of the heats not yet raced (engine/day/heatedits.h); `at` is when, as the log shows it.
    std::optional<Failure> swapSeats(SeatRef first, SeatRef second, const std::string& at);
    std::optional<Failure> undoLastEdit();
    // The names of participants 1.., past N too, so that they come back when N grows, and the title.
    ParticipantNames names() const;
    void setNames(const ParticipantNames& names);
    // Gives participants `firstNumber` on `names`; an empty one leaves that number's name as it was.
    void nameFrom(int firstNumber, const QStringList& names);
    void setRules(const StandingsRules& rules);
    // Heats 1..heats were run; the raced heats of a report are known from now on.
    void setRacedHeats(std::int32_t heats);
    // The heats still to race in the order with the fewest drives in a row;
    // `moved` tells whether any seat moved. Nothing without a meeting.
    struct Ordered {
        bool moved = false;
    };
    std::optional<Ordered> orderHeats();

signals:
    void changed(tarvelon::MeetingDocument::Changes what);

private:
    // Takes `meeting` with the names kept here and tells everyone.
    void take(Changes what, Meeting meeting, std::optional<GridParams> params);
    void keepNames(const ParticipantNames& names);
    // The kept names of participants 1..N of `peoples`, none after the last one given.
    std::vector<std::string> namesUpTo(std::optional<std::int32_t> peoples) const;

    MeetingPlanner& planner_;
    Meeting meeting_;
    // Names of participants 1.., past N too, so that they come back when N grows.
    std::vector<std::string> names_;
    std::optional<GridParams> params_;
    QString path_;
    bool modified_ = false;
    bool busy_ = false;
    bool racedHeatsUnknown_ = false;
    std::int32_t heatsRunOnBoard_ = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MeetingDocument::Changes)

} // namespace tarvelon
