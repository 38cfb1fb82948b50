/*
 * Holds the current meeting with its grid counts, file path, unsaved state and full list of names,
 * and tells followers through changed() which aspects changed. Most edits work on a copy of the
 * meeting and hand it to take(), which installs it and emits the signal last. Followers may read
 * the document during that signal, so the path, flags and names_ have to be set before take() is
 * called. Operations that can be refused return the Failure before touching any of this state.
 */
#include "gui/meetingdocument.h"

#include "base/changetime.h"
#include "base/participantnames.h"
#include "engine/planning/planner.h"
#include "gui/errordisplay.h"

#include <QFileInfo>

#include <algorithm>

namespace tarvelon {
namespace {

const QString NewMeetingName = QStringLiteral("Новая встреча");

// What tells `after` from `before`, as the followers of the document care.
MeetingDocument::Changes differences(const Meeting& before, const Meeting& after)
{
    // adoptSaved takes over the saved meeting only when one of these groups differs, so a field
    // left out of the comparison would go unnoticed there.
    MeetingDocument::Changes what;
    if (before.peoples != after.peoples || before.cars != after.cars || before.heats != after.heats
        || before.racedHeats != after.racedHeats || before.lineupChanges != after.lineupChanges)
        what |= MeetingDocument::Change::Grid;
    if (before.results != after.results)
        what |= MeetingDocument::Change::Results;
    if (before.names != after.names || before.title != after.title || before.rules != after.rules
        || before.date != after.date)
        what |= MeetingDocument::Change::Details;
    return what;
}

} // namespace

MeetingDocument::MeetingDocument(MeetingPlanner& planner, QObject* parent)
    : QObject(parent),
      planner_(planner)
{
}

// Cuts the kept names to the size of the grid and drops blank ones at the end; without a count
// nothing is cut. For two participants, "A", "", "B" is first cut to "A", "" and then to "A".
// Blanks in the middle stay, because a name's position is its participant's number.
std::vector<std::string> MeetingDocument::namesUpTo(std::optional<std::int32_t> peoples) const
{
    std::vector<std::string> names = names_;
    if (peoples && names.size() > static_cast<std::size_t>(*peoples))
        names.resize(static_cast<std::size_t>(*peoples));
    while (!names.empty() && names.back().empty())
        names.pop_back();
    return names;
}

QString MeetingDocument::displayName() const
{
    return path_.isEmpty() ? NewMeetingName : QFileInfo(path_).fileName();
}

void MeetingDocument::setBusy(bool busy)
{
    // Setting the same state again sends no signal.
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit changed(Change::Busy);
}

std::optional<MeetingLoss> MeetingDocument::lossOfReplacing() const
{
    if (!hasMeeting())
        return std::nullopt;
    // The namespace is spelled out because this method's own name hides the free function.
    std::optional<MeetingLoss> loss = tarvelon::lossOfReplacing(meeting_);
    // Heats run by the board alone count as run: the day goes on from them.
    const std::int32_t onBoard = std::min(heatsRunOnBoard_, meeting_.heatCount());
    // The larger count wins. With 3 raced heats in the loss and 5 run on the board, the loss
    // becomes 5, or 4 if the meeting has only 4 heats. Board heats alone are enough to create a
    // loss.
    if (onBoard > (loss ? loss->racedHeats : 0)) {
        if (!loss)
            loss = MeetingLoss{};
        loss->racedHeats = onBoard;
    }
    return loss;
}

bool MeetingDocument::agreesToReplace(Replacement by, MessageBoxes& boxes) const
{
    const std::optional<MeetingLoss> loss = lossOfReplacing();
    if (!loss)
        return true;
    // Cancel is the default: Enter pressed once more must not replace the day's meeting.
    return boxes.show(applicationTitle(), replacingQuestion(*loss, by), MessageBoxes::Icon::None,
                      MessageBoxes::Buttons::OkCancelDefaultCancel)
           == MessageBoxes::Answer::Ok;
}

void MeetingDocument::keepNames(const ParticipantNames& names)
{
    names_.clear();
    for (const QString& name : names.all())
        names_.push_back(name.toStdString());
}

// The names in the given meeting are overwritten from names_, so a caller bringing new names must
// put them there first. The counts are installed before the names, since they decide where the
// list is cut.
void MeetingDocument::take(Changes what, Meeting meeting, std::optional<GridParams> params)
{
    params_ = params;
    meeting_ = std::move(meeting);
    meeting_.names = namesUpTo(params_ ? std::optional(params_->peoples) : std::nullopt);
    emit changed(what);
}

void MeetingDocument::jobChanged(Changes what, const Meeting& meeting, const GridParams& params)
{
    // A replacing job starts a meeting that has no file and no heats run on the board; any other
    // job keeps both.
    if (what & Change::Replaced) {
        path_.clear();
        heatsRunOnBoard_ = 0;
    }
    racedHeatsUnknown_ = false;
    modified_ = true;
    take(what | Change::File, meeting, params);
}

std::optional<Failure> MeetingDocument::adoptOpened(const Meeting& meeting, const QString& path)
{
    // Checked before any assignment, so a refused file leaves the current meeting as it was.
    if (auto refused = checkMeeting(meeting))
        return refused;
    names_ = meeting.names;
    path_ = path;
    modified_ = false;
    racedHeatsUnknown_ = false;
    heatsRunOnBoard_ = 0;
    take(Change::Replaced | Change::File, meeting, paramsOf(meeting));
    return std::nullopt;
}

void MeetingDocument::adoptReport(const GridParams& params, const HeatTable& grid, const ParticipantNames& names)
{
    // A report says nothing of the day or the rules: those of the meeting before stay.
    Meeting read = planner_.meetingOf(params, grid);
    read.date = meeting_.date;
    read.rules = meeting_.rules;
    keepNames(names);
    read.title = names.title().toStdString();
    path_.clear();
    modified_ = true;
    // Stays set until setRacedHeats, a job's change or an opened file settles how many heats were
    // raced.
    racedHeatsUnknown_ = true;
    heatsRunOnBoard_ = 0;
    take(Change::Replaced | Change::File, std::move(read), params);
}

std::optional<Failure> MeetingDocument::adoptSaved(const Meeting& meeting, const QString& path)
{
    Changes what = differences(meeting_, meeting);
    if (what) {
        if (auto refused = checkMeeting(meeting))
            return refused;
        // The names past N stay for when N grows, as they do with every other change.
        std::vector<std::string> kept = meeting.names;
        // With 16 participants, 10 names in the saved meeting and 20 kept here, the 10 are padded
        // with blanks to 16 and the kept names 17 to 20 follow. Without the padding they would
        // move to lower numbers.
        if (names_.size() > meeting.names.size() && names_.size() > static_cast<std::size_t>(meeting.peoples)) {
            kept.resize(static_cast<std::size_t>(meeting.peoples));
            kept.insert(kept.end(), names_.begin() + meeting.peoples, names_.end());
        }
        names_ = std::move(kept);
    }
    // Saving an unmodified meeting to the same path again changes nothing, so no signal is sent.
    if (path_ != path || modified_)
        what |= Change::File;
    path_ = path;
    modified_ = false;
    // When only the file state changed, the meeting in memory already matches the saved one and
    // the signal alone is enough.
    if (what & ~Changes(Change::File))
        take(what, meeting, paramsOf(meeting));
    else if (what)
        emit changed(what);
    return std::nullopt;
}

std::optional<Failure> MeetingDocument::storeResult(std::int32_t heat, const HeatResult& result)
{
    if (!hasMeeting())
        return Failure{Failure::Kind::NoGrid, "Нет встречи: результат записать некуда."};
    // The result goes into a copy, so a refusal leaves the meeting and its unsaved state
    // untouched. swapSeats and undoLastEdit work the same way.
    Meeting stored = meeting_;
    if (auto refused = recordResult(stored, heat, result, changeTimeNow().toStdString()))
        return refused;
    modified_ = true;
    take(Change::Results | Change::File, std::move(stored), params_);
    return std::nullopt;
}

std::optional<Failure> MeetingDocument::swapSeats(SeatRef first, SeatRef second, const std::string& at)
{
    if (!hasMeeting())
        return Failure{Failure::Kind::NoGrid, "Нет встречи: менять нечего."};
    Meeting edited = meeting_;
    if (auto refused = tarvelon::swapSeats(edited, first, second, at))
        return refused;
    modified_ = true;
    take(Change::Grid | Change::File, std::move(edited), params_);
    return std::nullopt;
}

std::optional<Failure> MeetingDocument::undoLastEdit()
{
    if (!hasMeeting())
        return Failure{Failure::Kind::NoGrid, "Нет встречи: отменять нечего."};
    Meeting edited = meeting_;
    if (auto refused = tarvelon::undoLastEdit(edited))
        return refused;
    modified_ = true;
    take(Change::Grid | Change::File, std::move(edited), params_);
    return std::nullopt;
}

void MeetingDocument::setNames(const ParticipantNames& names)
{
    keepNames(names);
    // Compared after the update to see whether the meeting itself changed. With 16 participants, a
    // new name for number 17 is kept in names_ but neither marks the meeting as modified nor sends
    // a signal.
    const Meeting before = meeting_;
    meeting_.title = names.title().toStdString();
    meeting_.names = namesUpTo(params_ ? std::optional(params_->peoples) : std::nullopt);
    // Names given before any meeting are only the next meeting's suggestion.
    if (hasMeeting() && !(before == meeting_)) {
        modified_ = true;
        emit changed(Change::Details | Change::File);
    }
}

ParticipantNames MeetingDocument::names() const
{
    QStringList names;
    for (const std::string& name : names_)
        names << QString::fromStdString(name);
    return ParticipantNames(names, QString::fromStdString(meeting_.title));
}

// Blank entries leave the name already there: "A", "", "B" from number 5 sets 5 and 7 and keeps 6.
// The title is carried along unchanged.
void MeetingDocument::nameFrom(int firstNumber, const QStringList& names)
{
    ParticipantNames kept = this->names();
    const ParticipantNames before = kept;
    for (int i = 0; i < names.size(); ++i) {
        if (!names[i].isEmpty())
            kept.setName(firstNumber + i, names[i]);
    }
    if (kept != before)
        setNames(kept);
}

void MeetingDocument::setRules(const StandingsRules& rules)
{
    Meeting ruled = meeting_;
    ruled.rules = rules;
    modified_ = true;
    take(Change::Details | Change::File, std::move(ruled), params_);
}

void MeetingDocument::setRacedHeats(std::int32_t heats)
{
    // Even an answer of zero settles the question, though it changes nothing in the meeting.
    racedHeatsUnknown_ = false;
    if (heats <= 0)
        return;
    Meeting raced = meeting_;
    // A heat with a result stays raced.
    if (hasMeeting())
        raced.racedHeats = std::clamp(heats, static_cast<std::int32_t>(raced.results.size()), raced.heatCount());
    modified_ = true;
    take(Change::Grid | Change::File, std::move(raced), params_);
}

// Returns nothing when there is no meeting or the planner gives no order; otherwise `moved` tells
// whether the heats really changed places.
std::optional<MeetingDocument::Ordered> MeetingDocument::orderHeats()
{
    if (!hasMeeting())
        return std::nullopt;
    std::optional<Planned<HeatOrderQuality>> ordered = MeetingPlanner::order(meeting_);
    if (!ordered)
        return std::nullopt;
    // An order that is already the best found is no change: the meeting stays saved.
    Ordered result;
    result.moved = ordered->meeting.heats != meeting_.heats;
    if (result.moved) {
        modified_ = true;
        take(Change::Grid | Change::File, std::move(ordered->meeting), params_);
    }
    return result;
}

} // namespace tarvelon
