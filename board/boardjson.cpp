/*
 * Turns the board's views into compact JSON, one document for the whole board and one for a single
 * participant. Both start from the fields common() gives, add their own and end in bytes(). The
 * values are taken from the views as they stand, apart from the state, the texts of marks and of
 * the next drive, and the list of participants.
 */
#include "board/boardjson.h"

#include "engine/day/participantname.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace tarvelon {

namespace {

// The string is read as UTF-8, so names must be stored that way.
QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// No heats is tested first, so such a meeting is "none" whatever over() says.
QString stateOf(const BoardView& view)
{
    if (view.heats == 0)
        return QStringLiteral("none");
    return view.over() ? QStringLiteral("over") : QStringLiteral("running");
}

QJsonObject heatJson(const BoardHeat& heat)
{
    QJsonArray drivers;
    for (const BoardDriver& d : heat.drivers)
        drivers.append(QJsonObject{{"car", d.car}, {"number", d.participant}, {"name", text(d.name)}});
    return {{"heat", heat.heat}, {"drivers", drivers}};
}

QJsonObject resultJson(const BoardResult& result)
{
    QJsonArray places;
    for (const BoardPlace& p : result.places) {
        places.append(QJsonObject{{"place", p.place},
                                  {"mark", text(std::string(markTyped(p.mark)))},
                                  {"car", p.car},
                                  {"number", p.participant},
                                  {"name", text(p.name)},
                                  {"points", p.points}});
    }
    return {{"heat", result.heat}, {"places", places}, {"corrected", result.corrected}};
}

// Callers insert their own keys into this object, and insert replaces a key already there, so a
// new key must not reuse one of these names.
QJsonObject common(const BoardView& view, const QString& serial)
{
    return {{"serial", serial},
            {"title", text(view.title)},
            {"state", stateOf(view)},
            {"heats", view.heats},
            {"nowHeat", view.nowHeat},
            {"anyResult", view.anyResult}};
}

// QJsonObject keeps its keys sorted, so the order of the inserts does not show in the output;
// arrays keep the order they were filled in.
QByteArray bytes(const QJsonObject& root)
{
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray boardJson(const Meeting& meeting, const BoardView& view, const QString& serial)
{
    QJsonObject root = common(view, serial);
    // With no current heat the key is still written, as null, so a reader finds "now" in every
    // document; "last" is handled alike.
    root.insert("now", view.now ? QJsonValue(heatJson(*view.now)) : QJsonValue());
    QJsonArray next;
    for (const BoardHeat& heat : view.next)
        next.append(heatJson(heat));
    root.insert("next", next);
    root.insert("last", view.last ? QJsonValue(resultJson(*view.last)) : QJsonValue());
    QJsonArray standings;
    for (const BoardStanding& s : view.standings) {
        standings.append(QJsonObject{{"place", s.place},
                                     {"number", s.participant},
                                     {"name", text(s.name)},
                                     {"points", s.points},
                                     {"average", s.average},
                                     {"meetingPoints", s.meetingPoints},
                                     {"left", s.left},
                                     {"shared", s.shared},
                                     {"didNotDrive", s.didNotDrive}});
    }
    root.insert("standings", standings);
    root.insert("byAverage", view.byAverage);
    QJsonArray participants;
    // Participants are numbered from 1, so the loop includes peoples itself: 16 of them give
    // numbers 1 to 16. The names come from the meeting, not from the view.
    for (int p = 1; p <= meeting.peoples; ++p)
        participants.append(QJsonObject{{"number", p}, {"name", text(participantName(meeting.names, p))}});
    root.insert("participants", participants);
    return bytes(root);
}

QByteArray participantJson(const BoardView& board, const ParticipantView& view, const QString& serial)
{
    QJsonObject root = common(board, serial);
    root.insert("number", view.participant);
    root.insert("name", text(view.name));
    root.insert("left", view.left);
    QJsonArray drives;
    for (const BoardDrive& d : view.drives) {
        drives.append(QJsonObject{{"heat", d.heat},
                                  {"car", d.car},
                                  {"raced", d.raced},
                                  {"hasResult", d.hasResult},
                                  {"place", d.place},
                                  {"mark", text(std::string(markTyped(d.mark)))},
                                  {"points", d.points}});
    }
    root.insert("drives", drives);
    root.insert("nextHeat", view.nextHeat);
    // The wording of the next drive is made here from the same view as nextHeat, so the two agree.
    root.insert("nextText", text(nextDriveText(view)));
    root.insert("place", view.standingPlace);
    root.insert("points", view.points);
    root.insert("meetingPoints", view.meetingPoints);
    return bytes(root);
}

} // namespace tarvelon
