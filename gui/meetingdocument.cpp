#include "gui/meetingdocument.h"

#include "base/participantnames.h"
#include "engine/planning/order.h"
#include "engine/planning/search.h"
#include "gui/errordisplay.h"

#include <QFileInfo>

#include <algorithm>

namespace tarvelon {
namespace {

const QString NewMeetingName = QStringLiteral("Новая встреча");

// What tells `after` from `before`, as the followers of the document care.
MeetingDocument::Changes differences(const Meeting& before, const Meeting& after)
{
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

MeetingDocument::MeetingDocument(GridEngine& engine, QObject* parent)
    : QObject(parent),
      engine_(engine),
      meeting_(engine.meeting()),
      params_(engine.lastRun())
{
}

QString MeetingDocument::displayName() const
{
    return path_.isEmpty() ? NewMeetingName : QFileInfo(path_).fileName();
}

void MeetingDocument::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit changed(Change::Busy);
}

std::optional<MeetingLoss> MeetingDocument::lossOfReplacing() const
{
    if (!hasMeeting())
        return std::nullopt;
    std::optional<MeetingLoss> loss = tarvelon::lossOfReplacing(meeting_);
    // Heats run by the board alone count as run: the day goes on from them.
    const std::int32_t onBoard = std::min(heatsRunOnBoard_, meeting_.heatCount());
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

void MeetingDocument::take(Changes what)
{
    meeting_ = engine_.meeting();
    params_ = engine_.lastRun();
    emit changed(what);
}

void MeetingDocument::jobChanged(Changes what)
{
    if (what & Change::Replaced) {
        path_.clear();
        heatsRunOnBoard_ = 0;
    }
    racedHeatsUnknown_ = false;
    modified_ = true;
    take(what | Change::File);
}

std::optional<Failure> MeetingDocument::adoptOpened(const Meeting& meeting, const QString& path)
{
    if (auto refused = engine_.adoptMeeting(meeting))
        return refused;
    path_ = path;
    modified_ = false;
    racedHeatsUnknown_ = false;
    heatsRunOnBoard_ = 0;
    take(Change::Replaced | Change::File);
    return std::nullopt;
}

void MeetingDocument::adoptReport(const GridParams& params, const HeatTable& grid, const ParticipantNames& names)
{
    engine_.adoptGrid(params, grid);
    giveNames(engine_, names);
    path_.clear();
    modified_ = true;
    racedHeatsUnknown_ = true;
    heatsRunOnBoard_ = 0;
    take(Change::Replaced | Change::File);
}

std::optional<Failure> MeetingDocument::adoptSaved(const Meeting& meeting, const QString& path)
{
    Changes what = differences(meeting_, meeting);
    if (what) {
        // The names past N stay for when N grows, as they do with every other change.
        std::vector<std::string> names = engine_.names();
        if (auto refused = engine_.adoptMeeting(meeting))
            return refused;
        if (names.size() > meeting.names.size() && names.size() > static_cast<std::size_t>(meeting.peoples)) {
            std::vector<std::string> kept = meeting.names;
            kept.resize(static_cast<std::size_t>(meeting.peoples));
            kept.insert(kept.end(), names.begin() + meeting.peoples, names.end());
            engine_.setNames(std::move(kept));
        }
    }
    if (path_ != path || modified_)
        what |= Change::File;
    path_ = path;
    modified_ = false;
    if (what)
        take(what);
    return std::nullopt;
}

std::optional<Failure> MeetingDocument::storeResult(std::int32_t heat, const HeatResult& result)
{
    if (auto refused = engine_.storeResult(heat, result))
        return refused;
    modified_ = true;
    take(Change::Results | Change::File);
    return std::nullopt;
}

void MeetingDocument::setNames(const ParticipantNames& names)
{
    giveNames(engine_, names);
    const Meeting before = meeting_;
    meeting_ = engine_.meeting();
    // Names given before any meeting are only the next meeting's suggestion.
    if (hasMeeting() && !(before == meeting_)) {
        modified_ = true;
        emit changed(Change::Details | Change::File);
    }
}

ParticipantNames MeetingDocument::names() const
{
    QStringList names;
    for (const std::string& name : engine_.names())
        names << QString::fromStdString(name);
    return ParticipantNames(names, QString::fromStdString(engine_.title()));
}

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
    engine_.setRules(rules);
    modified_ = true;
    take(Change::Details | Change::File);
}

void MeetingDocument::setRacedHeats(std::int32_t heats)
{
    racedHeatsUnknown_ = false;
    if (heats <= 0)
        return;
    engine_.setRacedHeats(heats);
    modified_ = true;
    take(Change::Grid | Change::File);
}

std::optional<MeetingDocument::Ordered> MeetingDocument::orderHeats()
{
    if (!orderLastGrid(engine_))
        return std::nullopt;
    const Meeting ordered = engine_.meeting();
    // An order that is already the best found is no change: the meeting stays saved.
    Ordered result;
    result.moved = ordered.heats != meeting_.heats;
    if (result.moved) {
        modified_ = true;
        take(Change::Grid | Change::File);
    }
    return result;
}

} // namespace tarvelon
