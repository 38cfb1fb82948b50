/*
 * Converts a Meeting to indented JSON and back, and turns down a damaged file with a message
 * naming the field, heat or line at fault. Saving goes from saveMeetingFile through
 * meetingFileBytes to writeFileWhole. Loading goes from readMeetingFile through readInputFile to
 * readMeeting, which tests syntax, format name, repeated keys and version before handing the root
 * object to MeetingReader. The reader's steps share one failure slot and run in a fixed order,
 * since edits, rules and results are measured against heats already read. Writer and reader spell
 * the JSON keys separately, so a renamed or added key has to change in both.
 */
#include "base/meetingfile.h"

#include "base/atomicwrite.h"
#include "base/inputfile.h"
#include "base/participantnames.h"
#include "engine/day/standings.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <set>
#include <limits>

namespace tarvelon {
namespace {

// Written by meetingFileBytes and compared exactly in readMeeting; a change here makes files saved
// earlier count as foreign.
const QString FormatName = QStringLiteral("tarvelon-meeting");

// Keeps the order of the numbers. An empty vector becomes an empty list, not a missing field,
// which MeetingReader::numbers reads back as an empty vector.
QJsonArray numbersArray(const std::vector<std::int32_t>& numbers)
{
    QJsonArray array;
    for (const std::int32_t n : numbers)
        array.append(n);
    return array;
}

// The reason is put in as it stands, so a caller passes a finished phrase with its own full stop;
// badField does this for its callers.
UiError notAMeeting(const QString& why)
{
    return UiError(QStringLiteral("Файл встречи поврежден: %1").arg(why));
}

// Adds the closing full stop, so `what` comes without one. The two-argument arg fills both places
// in one pass, so a percent sign followed by a digit in either text is not taken for a place to
// fill.
UiError badField(const QString& field, const QString& what)
{
    return notAMeeting(QStringLiteral("поле «%1» %2.").arg(field, what));
}

// A whole number in the range of a participant count or a seat; JSON keeps
// every number as a double, so 2.5 or 1e12 are caught here.
std::optional<std::int32_t> wholeNumber(const QJsonValue& value)
{
    // A missing field arrives as an undefined value and stops here too, so callers that need to
    // tell absent from wrong test isUndefined first.
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The range has to be tested before the cast, because converting a double outside the target's
    // range is undefined. For example 7.0 equals its floor and passes, 2.5 differs from its floor
    // 2, and 2147483648 is one past the largest value.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<std::int32_t>::min()
        || d > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(d);
}

// A draw's seed: any 32-bit unsigned number, which a JSON number carries exactly.
std::optional<std::uint32_t> drawSeed(const QJsonValue& value)
{
    // The default of -1 lies outside the accepted range, so a missing or non-numeric seed fails
    // the sign test as well as isDouble.
    const double d = value.toDouble(-1);
    // Works like wholeNumber with a wider top: 4294967295 is taken and 4294967296 refused.
    // wholeNumber itself would turn down the upper half of the seeds.
    if (!value.isDouble() || !std::isfinite(d) || d != std::floor(d) || d < 0 ||
        d > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(d);
}

// The first character a name or a title may not hold: a control character
// (this program writes none) or half of a surrogate pair, which no UTF-8
// can carry; -1 when there is none.
qsizetype badCharacterAt(const QString& text)
{
    // The index counts UTF-16 units, which is what readText needs to pick the character out again.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high half directly followed by a low half is one valid character, so both are stepped
        // over: the increment here passes the first and the loop's own passes the second. Without
        // this, an emoji in a name would be reported as a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // Reached by a surrogate only when its partner is missing or in the wrong order. Tabs and
        // line breaks are control characters too, so they are refused in names, titles and the
        // other texts that go through readText.
        if (c.isSurrogate() || c.category() == QChar::Other_Control)
            return i;
    }
    return -1;
}

// The reader: each step either fills its part of the meeting or records why not.
class MeetingReader {
public:
    // Keeps a reference, not a copy, so the object must outlive the reader. readMeeting meets this
    // by using the reader within one expression while its root is still alive.
    explicit MeetingReader(const QJsonObject& root) : root_(root) {}

    // Builds the meeting in a local value, so a refused file yields an error and never a
    // half-filled meeting. Scalars come first, then heats, then the parts measured against heats,
    // then checkMeeting, then results and finals, and checkMeeting once more. A step that returns
    // false has already stored its reason in failure_.
    Reading<Meeting> read()
    {
        Meeting m;
        const auto peoples = number(QStringLiteral("participants"));
        const auto cars = number(QStringLiteral("cars"));
        // Both fields are read before either is tested; when both are bad, the message is about
        // the cars, as the later failure replaces the earlier one.
        if (!peoples || !cars)
            return *failure_;
        m.peoples = *peoples;
        m.cars = *cars;
        // An absent field leaves the Meeting's own default. Only the type is tested here, because
        // the upper limit is the number of heats, which are not read yet.
        if (const QJsonValue raced = root_.value(QStringLiteral("raced_heats")); !raced.isUndefined()) {
            const auto value = wholeNumber(raced);
            if (!value)
                return badField(QStringLiteral("raced_heats"), QStringLiteral("должно быть целым числом"));
            m.racedHeats = *value;
        }
        // The raw text is tested before cleanName gets it, so the message speaks of what is in the
        // file. A missing title, or one that is not a string, reads as empty text and passes.
        if (!readText(QStringLiteral("title"), root_.value(QStringLiteral("title")).toString()))
            return *failure_;
        m.title = cleanName(root_.value(QStringLiteral("title")).toString()).toStdString();
        // A date that is no calendar day is dropped rather than refused: it only orders a season.
        const QDate date = QDate::fromString(root_.value(QStringLiteral("date")).toString(), Qt::ISODate);
        // The day is formatted anew from the parsed date instead of copying the file's text, so
        // m.date holds Qt's ISO form.
        if (date.isValid())
            m.date = date.toString(Qt::ISODate).toStdString();
        // Files written before meetings had an identity have none, and keep none.
        if (const QJsonValue id = root_.value(QStringLiteral("id")); !id.isUndefined()) {
            // Only an absent id is forgiven. An explicit null is a value, not undefined, so it is
            // refused like a number or a malformed string.
            if (!id.isString() || !isMeetingId(id.toString().toStdString()))
                return badField(QStringLiteral("id"), QStringLiteral("должно быть строкой из 32 шестнадцатеричных цифр"));
            m.id = id.toString().toStdString();
        }
        if (!readHeats(m))
            return *failure_;
        // This waits for readHeats because heatCount depends on the heats. With 10 heats, 0 and 10
        // are accepted, -1 and 11 are not.
        if (m.racedHeats < 0 || m.racedHeats > m.heatCount())
            return badField(QStringLiteral("raced_heats"),
                            QStringLiteral("должно быть от 0 до числа заездов (%1)").arg(m.heatCount()));
        // The chain stops at the first step that fails, so failure_ describes that step. readRules
        // and readEdits compare with heatCount and readLineup with the participant count, so the
        // heats and both counts must be in place by now.
        if (!readNames(m) || !readLineup(m) || !readRules(m) || !readEdits(m))
            return *failure_;
        // Results are read against their heats, so only after the heats are known good.
        if (auto refused = checkMeeting(m))
            return notAMeeting(QString::fromStdString(refused->message));
        // History comes last; its entries keep results as plain text and are not parsed against
        // the heats.
        if (!readResults(m) || !readFinals(m) || !readResultHistory(m))
            return *failure_;
        // The second check covers what was added since the first one: results, final results and
        // the result history.
        if (auto refused = checkMeeting(m))
            return notAMeeting(QString::fromStdString(refused->message));
        return m;
    }

private:
    // Tests the text without storing it: the caller takes the value itself once this returns true.
    // `field` serves only for the message.
    bool readText(const QString& field, const QString& text)
    {
        const qsizetype at = badCharacterAt(text);
        if (at < 0)
            return true;
        // Pads the code to four hexadecimal digits: a tab has the value 9 and is shown as U+0009,
        // a lone surrogate such as D83D needs no padding.
        const QString code = QString::number(text[at].unicode(), 16).toUpper().rightJustified(4, u'0');
        failure_ = badField(field, QStringLiteral("содержит недопустимый знак U+%1").arg(code));
        return false;
    }

    // For required fields of the root object; absent and malformed ones get the same message.
    // Optional fields call wholeNumber themselves after testing for undefined.
    std::optional<std::int32_t> number(const QString& field)
    {
        const auto value = wholeNumber(root_.value(field));
        if (!value)
            failure_ = badField(field, QStringLiteral("должно быть целым числом"));
        return value;
    }

    // Takes the heats in as lists of whole numbers within the size limits. Seat counts are not
    // compared with the cars here, nor numbers with the participants; read calls checkMeeting
    // before any result is matched to a heat.
    bool readHeats(Meeting& m)
    {
        const QJsonValue heats = root_.value(QStringLiteral("heats"));
        if (!heats.isArray()) {
            failure_ = badField(QStringLiteral("heats"), QStringLiteral("должно быть списком заездов"));
            return false;
        }
        const QJsonArray rows = heats.toArray();
        // The size is tested before anything is stored, so an overlong list does not grow the
        // meeting first.
        if (rows.size() > MaxHeats) {
            failure_ = badField(QStringLiteral("heats"),
                                QStringLiteral("содержит больше %1 заездов").arg(MaxHeats));
            return false;
        }
        for (qsizetype h = 0; h < rows.size(); ++h) {
            // Heats are numbered from 1 for people: the row at index 0 is called heat 1 in the
            // message.
            const QString wrong = QStringLiteral("в заезде %1 должно быть списком номеров участников").arg(h + 1);
            const QJsonArray seats = rows[h].toArray();
            // toArray gives an empty list for a value that is no list, so the type needs its own
            // test; without it a row holding just 5 would pass as a heat without seats.
            if (!rows[h].isArray() || seats.size() > MaxCars) {
                failure_ = badField(QStringLiteral("heats"), wrong);
                return false;
            }
            // The reference stays valid while the seats are filled, because m.heats grows again
            // only on the next turn of the outer loop.
            auto& heat = m.heats.emplace_back();
            for (const QJsonValue& seat : seats) {
                const auto p = wholeNumber(seat);
                if (!p) {
                    failure_ = badField(QStringLiteral("heats"), wrong);
                    return false;
                }
                heat.push_back(*p);
            }
        }
        return true;
    }

    // The heats' edits with the heats they replaced: each seat a participant
    // of the meeting or 0, as many seats as cars; undoing one checks the rest.
    bool readEdits(Meeting& m)
    {
        const QJsonValue edits = root_.value(QStringLiteral("edits"));
        if (edits.isUndefined())
            return true;
        const QString field = QStringLiteral("edits");
        const QString wrong = QStringLiteral("должно быть списком правок заездов");
        // The limit of MaxHeats times MaxCars bounds how many edits, each carrying its own list of
        // earlier heats, can be taken into memory.
        if (!edits.isArray() || edits.toArray().size() > MaxHeats * MaxCars) {
            failure_ = badField(field, wrong);
            return false;
        }
        for (const QJsonValue& value : edits.toArray()) {
            const QJsonObject object = value.toObject();
            const auto heat = wholeNumber(object.value(QStringLiteral("heat")));
            const QJsonValue before = object.value(QStringLiteral("heats_before"));
            const QJsonValue description = object.value(QStringLiteral("description"));
            const QJsonValue at = object.value(QStringLiteral("at"));
            // The kind must be "swap", the one value meetingFileBytes writes. The test that `heat`
            // holds a value stands before its range test, since reading an empty optional is
            // undefined.
            if (!value.isObject() || object.value(QStringLiteral("kind")).toString() != QStringLiteral("swap") ||
                !heat || *heat < 1 || *heat > m.heatCount() || !before.isArray() ||
                before.toArray().size() > MaxHeats || !description.isString() || !at.isString()) {
                failure_ = badField(field, wrong);
                return false;
            }
            HeatEdit edit;
            edit.heat = *heat;
            if (!readText(field, description.toString()) || !readText(field, at.toString()))
                return false;
            edit.description = description.toString().toStdString();
            edit.at = at.toString().toStdString();
            for (const QJsonValue& row : before.toArray()) {
                auto& seats = edit.heatsBefore.emplace_back();
                // On failure numbers has already recorded the reason under the name of the edits,
                // so returning false is enough.
                if (!numbers(row, field, seats))
                    return false;
                // With 4 cars and 8 participants, [3, 0, 8, 1] fits; [3, 8, 1] is too short and
                // [3, 9, 8, 1] names a participant who does not exist.
                const bool fits = static_cast<std::int32_t>(seats.size()) == m.cars &&
                                  std::all_of(seats.begin(), seats.end(),
                                              [&](std::int32_t p) { return p >= 0 && p <= m.peoples; });
                if (!fits) {
                    failure_ = badField(field, QStringLiteral("называет заезд не из участников встречи"));
                    return false;
                }
            }
            m.edits.push_back(std::move(edit));
        }
        return true;
    }

    // An absent list leaves the names empty. An empty string still takes its place in the vector,
    // so the names after it keep their positions. How many names there are is compared here only
    // with MaxPeoples.
    bool readNames(Meeting& m)
    {
        const QJsonValue names = root_.value(QStringLiteral("names"));
        if (names.isUndefined())
            return true;
        if (!names.isArray() || names.toArray().size() > MaxPeoples) {
            failure_ = badField(QStringLiteral("names"), QStringLiteral("должно быть списком имен"));
            return false;
        }
        for (const QJsonValue& name : names.toArray()) {
            if (!name.isString()) {
                failure_ = badField(QStringLiteral("names"), QStringLiteral("должно быть списком имен"));
                return false;
            }
            // Runs before cleanName for the same reason as with the title: the refusal concerns
            // the text as written in the file.
            if (!readText(QStringLiteral("names"), name.toString()))
                return false;
            m.names.push_back(cleanName(name.toString()).toStdString());
        }
        return true;
    }

    // Reads the steps in file order while carrying two running records across them, who has left
    // and how many have joined, since neither rule can be tested on one step alone.
    bool readLineup(Meeting& m)
    {
        const QJsonValue changes = root_.value(QStringLiteral("lineup_changes"));
        if (changes.isUndefined())
            return true;
        const QString field = QStringLiteral("lineup_changes");
        const QString wrong = QStringLiteral("должно быть списком изменений состава");
        if (!changes.isArray()) {
            failure_ = badField(field, wrong);
            return false;
        }
        // A 64-bit sum, because each step may give a number near the top of the 32-bit range and
        // two of those would overflow it.
        std::int64_t joinedInAll = 0;
        std::set<std::int32_t> gone;
        for (const QJsonValue& change : changes.toArray()) {
            const QJsonObject step = change.toObject();
            const auto after = wholeNumber(step.value(QStringLiteral("after_heat")));
            const auto joined = wholeNumber(step.value(QStringLiteral("joined")));
            const QJsonValue left = step.value(QStringLiteral("left"));
            if (!change.isObject() || !after || !joined || !left.isArray() || left.toArray().size() > MaxPeoples) {
                failure_ = badField(field, wrong);
                return false;
            }
            // The values go in by position: the heat after which the change applies, those who
            // left, and how many joined. Reordering the fields of LineupStep would silently mix
            // them up.
            LineupStep read{*after, {}, *joined};
            for (const QJsonValue& p : left.toArray()) {
                const auto number = wholeNumber(p);
                if (!number) {
                    failure_ = badField(field, wrong);
                    return false;
                }
                // insert reports false when the number is already in the set. The set outlives the
                // step, so a participant who left after heat 2 cannot be named again after heat 5.
                if (!gone.insert(*number).second) {
                    failure_ = badField(field, QStringLiteral("называет ушедшим участника %1 дважды").arg(*number));
                    return false;
                }
                read.left.push_back(*number);
            }
            // Newcomers are numbered within the meeting's participants, after the first heat's.
            joinedInAll += read.joined;
            // Equality is refused too, as at least one participant must remain for the first heat.
            // With 12 participants, steps joining 5 and 6 make 11 and pass; 5 and 7 make 12 and
            // fail.
            if (joinedInAll >= m.peoples) {
                failure_ = badField(field, QStringLiteral("называет пришедших больше, чем участников во встрече (%1)")
                                               .arg(m.peoples));
                return false;
            }
            m.lineupChanges.push_back(std::move(read));
        }
        return true;
    }

    // Absent rules leave the Meeting's defaults. Inside the object both parts are optional: no
    // points means an empty list, no drop means 0.
    bool readRules(Meeting& m)
    {
        const QJsonValue rules = root_.value(QStringLiteral("rules"));
        if (rules.isUndefined())
            return true;
        const QString field = QStringLiteral("rules");
        const QJsonValue points = rules.toObject().value(QStringLiteral("points"));
        // Tells an absent drop from a bad one: absent gives 0, while a present null, text or
        // fraction gives no value and is refused by the test below.
        const auto drop = rules.toObject().contains(QStringLiteral("drop"))
                              ? wholeNumber(rules.toObject().value(QStringLiteral("drop")))
                              : std::optional<std::int32_t>(0);
        // toObject turns a value that is no object into an empty object, which would look like
        // rules with both parts left out, so the type is tested as well.
        if (!rules.isObject() || !drop || *drop < 0 || (!points.isUndefined() && !points.isArray())) {
            failure_ = badField(field, QStringLiteral("должно задавать очки за места и число отбрасываемых результатов"));
            return false;
        }
        // No one has more results to drop than there are heats.
        if (*drop > m.heatCount()) {
            failure_ = badField(QStringLiteral("rules.drop"),
                                QStringLiteral("должно быть от 0 до числа заездов (%1)").arg(m.heatCount()));
            return false;
        }
        m.rules.drop = *drop;
        // Places past the largest heat are never given; a list made for more
        // cars than this meeting has is still read, up to the most cars a meeting can have.
        if (static_cast<std::size_t>(points.toArray().size()) > MaxPointsPlaces) {
            failure_ = badField(QStringLiteral("rules.points"),
                                QStringLiteral("содержит больше %1 значений: мест столько не бывает")
                                    .arg(static_cast<qulonglong>(MaxPointsPlaces)));
            return false;
        }
        for (const QJsonValue& value : points.toArray()) {
            const auto p = wholeNumber(value);
            // Zero points for a place are allowed. Nothing here asks the values to fall from one
            // place to the next.
            if (!p || *p < 0 || *p > MaxPlacePoints) {
                failure_ = badField(QStringLiteral("rules.points"),
                                    QStringLiteral("должно задавать очки за места целыми числами от 0 до %1")
                                        .arg(MaxPlacePoints));
                return false;
            }
            m.rules.pointsList.push_back(*p);
        }
        return true;
    }

    // Each entry gives a heat number and its finishing order in the form the operator types, which
    // parseResult matches with the seats of that heat. A heat without an entry simply has no
    // result, and the entries may come in any order.
    bool readResults(Meeting& m)
    {
        const QJsonValue results = root_.value(QStringLiteral("results"));
        if (results.isUndefined())
            return true;
        const QString field = QStringLiteral("results");
        if (!results.isArray()) {
            failure_ = badField(field, QStringLiteral("должно быть списком результатов заездов"));
            return false;
        }
        // One slot more than there are heats, so a heat number from 1 indexes it directly and slot
        // 0 stays unused.
        std::vector<bool> given(static_cast<std::size_t>(m.heatCount()) + 1, false);
        for (const QJsonValue& entry : results.toArray()) {
            const auto heat = wholeNumber(entry.toObject().value(QStringLiteral("heat")));
            const QJsonValue order = entry.toObject().value(QStringLiteral("order"));
            // The range test has to come before the number is used below as an index into `given`
            // and to fetch the heat's seats.
            if (!entry.isObject() || !heat || !order.isString() || *heat < 1 || *heat > m.heatCount()) {
                failure_ = badField(field, QStringLiteral("должно быть списком заездов с их порядком финиша"));
                return false;
            }
            // Two results of one heat contradict each other: which one holds is not for the reader to guess.
            if (given[*heat]) {
                failure_ = badField(field, QStringLiteral("содержит два результата заезда %1").arg(*heat));
                return false;
            }
            given[*heat] = true;
            auto parsed = parseResult(order.toString().toStdString(), heatSeatsOf(m, *heat));
            if (const auto* refused = std::get_if<Failure>(&parsed)) {
                failure_ = notAMeeting(QStringLiteral("результат заезда %1: %2")
                                           .arg(*heat)
                                           .arg(QString::fromStdString(refused->message)));
                return false;
            }
            const ParsedResult& read = std::get<ParsedResult>(parsed);
            // A stored result names every car; one left out was never written by this program.
            if (!read.untyped.empty()) {
                failure_ = notAMeeting(QStringLiteral("результат заезда %1 называет не все машины.").arg(*heat));
                return false;
            }
            // The result goes in through storeResult instead of straight into the vector, so
            // whatever that function refuses also makes the file unreadable.
            if (auto refused = storeResult(m, *heat, read.result)) {
                failure_ = notAMeeting(QString::fromStdString(refused->message));
                return false;
            }
        }
        return true;
    }

    // Tests types, the two known words and the length of the list; the counts themselves are not
    // limited here. readFinals calls checkMeeting once the setup is part of the meeting.
    bool readFinalsSetup(const QJsonObject& finals, FinalsSetup& setup)
    {
        const auto count = wholeNumber(finals.value(QStringLiteral("finals")));
        const auto moveUp = wholeNumber(finals.value(QStringLiteral("move_up")));
        const QJsonValue series = finals.value(QStringLiteral("series"));
        const QString choice = finals.value(QStringLiteral("car_choice")).toString();
        const auto seed = drawSeed(finals.value(QStringLiteral("draw_seed")));
        const QJsonValue chosen = finals.value(QStringLiteral("chosen_at_cut"));
        // The car choice must be one of the two words finalsObject writes. A missing one reads as
        // empty text and matches neither.
        if (!count || !moveUp || !series.isBool() || (choice != u"standings" && choice != u"draw") || !seed ||
            !chosen.isArray() || chosen.toArray().size() > MaxPeoples) {
            failure_ = badField(QStringLiteral("finals"),
                                QStringLiteral("должно задавать число финалов, лесенку, серию и выбор машин"));
            return false;
        }
        setup.finals = *count;
        setup.moveUp = *moveUp;
        setup.series = series.toBool();
        // The test above let through just two words, so whatever is not "draw" is "standings". A
        // third choice would need changes there, here and in finalsObject.
        setup.carChoice = choice == u"draw" ? CarChoice::Draw : CarChoice::StandingsOrder;
        setup.drawSeed = *seed;
        return numbers(chosen, QStringLiteral("finals.chosen_at_cut"), setup.chosenAtCut);
    }

    // Appends to `out` without clearing it, so callers pass a fresh vector. A missing field is not
    // a list and fails. After a failure `out` may hold the numbers before the bad one, which does
    // no harm as the meeting being read is then dropped.
    bool numbers(const QJsonValue& value, const QString& field, std::vector<std::int32_t>& out)
    {
        if (!value.isArray() || value.toArray().size() > MaxPeoples) {
            failure_ = badField(field, QStringLiteral("должно быть списком номеров участников"));
            return false;
        }
        for (const QJsonValue& n : value.toArray()) {
            const auto number = wholeNumber(n);
            if (!number) {
                failure_ = badField(field, QStringLiteral("должно быть списком номеров участников"));
                return false;
            }
            out.push_back(*number);
        }
        return true;
    }

    // Works in two stages. Setup, fields and heats are gathered in a local Finals and moved into
    // the meeting, which is then checked; only after that are results parsed against the seats
    // found there. An absent value means a meeting without finals.
    bool readFinals(Meeting& m)
    {
        const QJsonValue value = root_.value(QStringLiteral("finals"));
        if (value.isUndefined())
            return true;
        const QJsonObject finals = value.toObject();
        const QJsonValue fields = finals.value(QStringLiteral("fields"));
        const QJsonValue heats = finals.value(QStringLiteral("heats"));
        const QJsonValue results = finals.value(QStringLiteral("results"));
        if (!value.isObject() || !fields.isArray() || !heats.isArray() || !results.isArray() ||
            fields.toArray().size() > MaxFinals || heats.toArray().size() > MaxHeats) {
            failure_ = badField(QStringLiteral("finals"), QStringLiteral("должно задавать финалы, их заезды и результаты"));
            return false;
        }
        Finals read;
        if (!readFinalsSetup(finals, read.setup))
            return false;
        for (const QJsonValue& entry : fields.toArray()) {
            const QJsonObject object = entry.toObject();
            FinalField field;
            // Required, unlike the optional numbers elsewhere: finalsObject writes it for each
            // field of finalists, even when it is 0.
            const auto kept = wholeNumber(object.value(QStringLiteral("kept_seats")));
            if (!entry.isObject() || !kept) {
                failure_ = badField(QStringLiteral("finals.fields"), QStringLiteral("должно быть списком финалистов"));
                return false;
            }
            field.keptSeats = *kept;
            if (!numbers(object.value(QStringLiteral("seeded")), QStringLiteral("finals.fields"), field.seeded) ||
                !numbers(object.value(QStringLiteral("moved_up")), QStringLiteral("finals.fields"), field.movedUp))
                return false;
            read.fields.push_back(std::move(field));
        }
        for (const QJsonValue& entry : heats.toArray()) {
            const QJsonObject object = entry.toObject();
            const QString letter = object.value(QStringLiteral("final")).toString();
            const auto round = wholeNumber(object.value(QStringLiteral("round")));
            FinalHeat heat;
            // Seats that are no list count as empty in this size test and pass it; the call to
            // numbers below then refuses them. The letter's length is tested before its first
            // character is looked at.
            if (!entry.isObject() || letter.size() != 1 || letter[0] < u'A' || letter[0] > u'Z' || !round ||
                object.value(QStringLiteral("seats")).toArray().size() > MaxCars) {
                failure_ = badField(QStringLiteral("finals.heats"),
                                    QStringLiteral("должно быть списком заездов финалов с их буквой и местами"));
                return false;
            }
            // Stored as a number counted from A: "A" gives 0 and "C" gives 2. finalLetter makes
            // the way back in finalsObject.
            heat.final = letter[0].unicode() - u'A';
            heat.round = *round;
            if (!numbers(object.value(QStringLiteral("seats")), QStringLiteral("finals.heats"), heat.seats))
                return false;
            read.heats.push_back(std::move(heat));
        }
        // finalHeatSeatsOf takes the meeting, so the finals must be inside it before the results
        // loop. `read` is moved from and must not be used below.
        m.finals = std::move(read);
        // The seats are read whole before any result is read against them.
        if (auto refused = checkMeeting(m)) {
            failure_ = notAMeeting(QString::fromStdString(refused->message));
            return false;
        }
        // Heats of the finals have their own numbering from 1, separate from the meeting's heats,
        // so this needs its own record. Slot 0 is again unused.
        std::vector<bool> given(m.finals.heats.size() + 1, false);
        for (const QJsonValue& entry : results.toArray()) {
            const auto heat = wholeNumber(entry.toObject().value(QStringLiteral("heat")));
            const QJsonValue order = entry.toObject().value(QStringLiteral("order"));
            if (!entry.isObject() || !heat || !order.isString() || *heat < 1 ||
                *heat > static_cast<std::int32_t>(m.finals.heats.size())) {
                failure_ = badField(QStringLiteral("finals.results"),
                                    QStringLiteral("должно быть списком заездов финалов с их порядком финиша"));
                return false;
            }
            if (given[static_cast<std::size_t>(*heat)]) {
                failure_ = badField(QStringLiteral("finals.results"),
                                    QStringLiteral("содержит два результата финального заезда %1").arg(*heat));
                return false;
            }
            given[static_cast<std::size_t>(*heat)] = true;
            const auto parsed = parseResult(order.toString().toStdString(), finalHeatSeatsOf(m, *heat));
            const auto* result = std::get_if<ParsedResult>(&parsed);
            // Two failures share this branch: the text could not be parsed, so the pointer is
            // null, or it was parsed but leaves cars out.
            if (!result || !result->untyped.empty()) {
                // The pointer decides which reason is looked up. std::get<Failure> runs only when
                // no ParsedResult is held; otherwise it would throw.
                const QString why = result ? QStringLiteral("называет не все машины.")
                                           : QString::fromStdString(std::get<Failure>(parsed).message);
                failure_ = notAMeeting(QStringLiteral("результат финального заезда %1: %2").arg(*heat).arg(why));
                return false;
            }
            // Heat 1 of the finals sits at index 0. The result is kept in the heat itself, while
            // finalsObject writes it to a separate list.
            m.finals.heats[static_cast<std::size_t>(*heat) - 1].result = result->result;
        }
        return true;
    }

    // Takes the history over as a record: `before` and `after` must be strings, possibly empty,
    // and are stored without being parsed as results. The heat number is not compared with the
    // heats here.
    bool readResultHistory(Meeting& m)
    {
        const QJsonValue history = root_.value(QStringLiteral("result_history"));
        if (history.isUndefined())
            return true;
        const QString field = QStringLiteral("result_history");
        const QString wrong = QStringLiteral("должно быть списком изменений результатов заездов");
        if (!history.isArray()) {
            failure_ = badField(field, wrong);
            return false;
        }
        for (const QJsonValue& entry : history.toArray()) {
            const QJsonObject object = entry.toObject();
            const auto heat = wholeNumber(object.value(QStringLiteral("heat")));
            const auto raced = wholeNumber(object.value(QStringLiteral("raced_before")));
            const QJsonValue rerunValue = object.value(QStringLiteral("rerun"));
            // Absent means 0, matching resultHistoryArray, which leaves the key out unless the
            // number is above 0. A present value that is no whole number is refused.
            const auto rerun = rerunValue.isUndefined() ? std::optional<std::int32_t>(0) : wholeNumber(rerunValue);
            const QJsonValue undo = object.value(QStringLiteral("undo"));
            const QJsonValue before = object.value(QStringLiteral("before"));
            const QJsonValue after = object.value(QStringLiteral("after"));
            const QJsonValue at = object.value(QStringLiteral("at"));
            if (!entry.isObject() || !heat || !raced || !rerun || !(undo.isUndefined() || undo.isBool()) ||
                !before.isString() || !after.isString() || !at.isString()) {
                failure_ = badField(field, wrong);
                return false;
            }
            if (!readText(field, before.toString()) || !readText(field, after.toString()) ||
                !readText(field, at.toString()))
                return false;
            // Filled by position, so the order must follow the fields of ResultChange. An absent
            // undo turns into false through toBool.
            m.resultHistory.push_back(ResultChange{*heat, before.toString().toStdString(),
                                                   after.toString().toStdString(), at.toString().toStdString(),
                                                   undo.toBool(), *raced, *rerun});
        }
        return true;
    }

    const QJsonObject& root_;
    // Must be set before a step returns false or an empty number, because read dereferences it
    // without testing. A new step that fails without filling it would make that undefined
    // behaviour.
    std::optional<UiError> failure_;
};

// Leaves out undo and rerun when they hold their defaults; readResultHistory puts back false and
// 0, so the round trip loses nothing.
QJsonArray resultHistoryArray(const std::vector<ResultChange>& history)
{
    QJsonArray array;
    for (const ResultChange& change : history) {
        QJsonObject object{{QStringLiteral("heat"), change.heat},
                           {QStringLiteral("before"), QString::fromStdString(change.before)},
                           {QStringLiteral("after"), QString::fromStdString(change.after)},
                           {QStringLiteral("at"), QString::fromStdString(change.at)},
                           {QStringLiteral("raced_before"), change.racedBefore}};
        if (change.undo)
            object.insert(QStringLiteral("undo"), true);
        if (change.rerun > 0)
            object.insert(QStringLiteral("rerun"), change.rerun);
        array.append(object);
    }
    return array;
}

// Splits each heat of the finals in two: its seats go to "heats" and its result, if there is one,
// to "results", linked by the heat's number. readFinals depends on this split to check seats
// before results.
QJsonObject finalsObject(const Finals& finals)
{
    QJsonObject object;
    object.insert(QStringLiteral("finals"), finals.setup.finals);
    object.insert(QStringLiteral("move_up"), finals.setup.moveUp);
    object.insert(QStringLiteral("series"), finals.setup.series);
    object.insert(QStringLiteral("car_choice"),
                  finals.setup.carChoice == CarChoice::Draw ? QStringLiteral("draw") : QStringLiteral("standings"));
    // qint64 holds the whole unsigned 32-bit range. Passed as an int, a seed of 4000000000 would
    // come out negative and drawSeed would refuse the file.
    object.insert(QStringLiteral("draw_seed"), static_cast<qint64>(finals.setup.drawSeed));
    object.insert(QStringLiteral("chosen_at_cut"), numbersArray(finals.setup.chosenAtCut));
    QJsonArray fields;
    for (const FinalField& field : finals.fields) {
        fields.append(QJsonObject{{QStringLiteral("seeded"), numbersArray(field.seeded)},
                                  {QStringLiteral("moved_up"), numbersArray(field.movedUp)},
                                  {QStringLiteral("kept_seats"), field.keptSeats}});
    }
    object.insert(QStringLiteral("fields"), fields);
    QJsonArray heats;
    QJsonArray results;
    for (std::size_t h = 0; h < finals.heats.size(); ++h) {
        const FinalHeat& heat = finals.heats[h];
        heats.append(QJsonObject{{QStringLiteral("final"), QString::fromStdString(finalLetter(heat.final))},
                                 {QStringLiteral("round"), heat.round},
                                 {QStringLiteral("seats"), numbersArray(heat.seats)}});
        if (heat.result) {
            // Results point at heats by position counted from 1, so the order of "heats" must not
            // change between writing and reading.
            results.append(QJsonObject{{QStringLiteral("heat"), static_cast<int>(h) + 1},
                                       {QStringLiteral("order"), QString::fromStdString(resultTyping(*heat.result))}});
        }
    }
    object.insert(QStringLiteral("heats"), heats);
    object.insert(QStringLiteral("results"), results);
    return object;
}

int lineOfOffset(const QByteArray& bytes, int offset)
{
    return static_cast<int>(bytes.left(offset).count('\n')) + 1;
}

// The first key that one object of well-formed JSON holds twice, with its
// line; Qt keeps only one of them, and which one a person meant is unknown.
std::optional<std::pair<QString, int>> repeatedKey(const QByteArray& json)
{
    // Walks the bytes once instead of asking Qt, whose parsed object has already lost the
    // repetition. It relies on the text having been parsed without error, so brackets match and
    // strings are closed.
    std::vector<QSet<QByteArray>> open; // the keys of each object or list around, innermost last
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            // Lists get a set as well, though it stays empty, so that each closing bracket removes
            // exactly the level its opening one added.
            open.emplace_back();
        } else if (c == '}' || c == ']') {
            if (!open.empty())
                open.pop_back();
        } else if (c == '"') {
            const qsizetype start = i + 1;
            // Stops on the closing quote. A backslash skips the character after it, so an escaped
            // quote does not end the string, and brackets inside strings are never seen by the
            // branches above.
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                if (json[i] == '\\')
                    ++i;
            }
            const QByteArray text = json.mid(start, i - start);
            qsizetype next = i + 1;
            while (next < json.size() && (json[next] == ' ' || json[next] == '\t' || json[next] == '\n' || json[next] == '\r'))
                ++next;
            // A string is a key only if a colon follows it, whitespace aside; strings used as
            // values are followed by a comma or a closing bracket and are passed over.
            if (next < json.size() && json[next] == ':' && !open.empty()) {
                // Keys compare as JSON reads them: "\u0061" is "a".
                const QString key = text.contains('\\')
                                        ? QJsonDocument::fromJson("[\"" + text + "\"]").array().at(0).toString()
                                        : QString::fromUtf8(text);
                const QByteArray keyBytes = key.toUtf8();
                // Looks at the innermost object only, so the same key in different objects is
                // fine: {"a":1,"b":{"a":2}} passes, {"a":1,"a":2} does not. The line reported is
                // that of the second occurrence.
                if (open.back().contains(keyBytes))
                    return std::pair{key, lineOfOffset(json, static_cast<int>(start))};
                open.back().insert(keyBytes);
            }
        }
    }
    return std::nullopt;
}

} // namespace

// Builds the whole document in memory, then tightens its layout. Id, finals, history and edits are
// left out when empty; the other parts are written even if they hold nothing. QJsonObject sorts
// its keys, so the order of the insert calls does not show in the file.
QByteArray meetingFileBytes(const Meeting& meeting)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), FormatName);
    // The version follows from what the meeting holds, so it has to be worked out by the same rule
    // as the optional parts written below.
    root.insert(QStringLiteral("version"), meetingFormatVersionOf(meeting));
    root.insert(QStringLiteral("title"), QString::fromStdString(meeting.title));
    root.insert(QStringLiteral("date"), QString::fromStdString(meeting.date));
    if (!meeting.id.empty())
        root.insert(QStringLiteral("id"), QString::fromStdString(meeting.id));
    root.insert(QStringLiteral("participants"), meeting.peoples);
    root.insert(QStringLiteral("cars"), meeting.cars);
    root.insert(QStringLiteral("raced_heats"), meeting.racedHeats);
    QJsonArray names;
    for (const std::string& name : meeting.names)
        names.append(QString::fromStdString(name));
    root.insert(QStringLiteral("names"), names);
    QJsonArray heats;
    for (const auto& heat : meeting.heats)
        heats.append(numbersArray(heat));
    root.insert(QStringLiteral("heats"), heats);
    QJsonArray changes;
    for (const LineupStep& step : meeting.lineupChanges) {
        QJsonObject change;
        change.insert(QStringLiteral("after_heat"), step.afterHeat);
        change.insert(QStringLiteral("left"), numbersArray(step.left));
        change.insert(QStringLiteral("joined"), step.joined);
        changes.append(change);
    }
    root.insert(QStringLiteral("lineup_changes"), changes);
    // A heat's result as the operator types it: a person reads it as the window shows it.
    QJsonArray results;
    for (std::size_t h = 0; h < meeting.results.size(); ++h) {
        // Heats not yet given a result are skipped, which is why each entry carries its own heat
        // number: results for heats 1 and 3 alone give two entries.
        if (meeting.results[h]) {
            results.append(QJsonObject{{QStringLiteral("heat"), static_cast<int>(h) + 1},
                                       {QStringLiteral("order"),
                                        QString::fromStdString(resultTyping(*meeting.results[h]))}});
        }
    }
    root.insert(QStringLiteral("results"), results);
    QJsonObject rules;
    QJsonArray points;
    for (const int p : meeting.rules.pointsList)
        points.append(p);
    rules.insert(QStringLiteral("points"), points);
    rules.insert(QStringLiteral("drop"), meeting.rules.drop);
    root.insert(QStringLiteral("rules"), rules);
    if (!meeting.finals.empty())
        root.insert(QStringLiteral("finals"), finalsObject(meeting.finals));
    if (!meeting.resultHistory.empty())
        root.insert(QStringLiteral("result_history"), resultHistoryArray(meeting.resultHistory));
    if (!meeting.edits.empty()) {
        QJsonArray edits;
        for (const HeatEdit& edit : meeting.edits) {
            QJsonArray before;
            for (const auto& heat : edit.heatsBefore)
                before.append(numbersArray(heat));
            // "swap" is fixed text here, and readEdits accepts nothing else.
            edits.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("swap")},
                                     {QStringLiteral("heat"), edit.heat},
                                     {QStringLiteral("description"), QString::fromStdString(edit.description)},
                                     {QStringLiteral("at"), QString::fromStdString(edit.at)},
                                     {QStringLiteral("heats_before"), before}});
        }
        root.insert(QStringLiteral("edits"), edits);
    }
    // Qt puts every number of a heat on its own line; a heat on one line reads as the chart does.
    static const QRegularExpression NumberList(QStringLiteral("\\[\\s*(-?\\d+(?:,\\s*-?\\d+)*)\\s*\\]"));
    // Swallows the line break and indentation after a comma. The pattern above matches only lists
    // made wholly of whole numbers, so lists of objects, strings or other lists keep Qt's layout,
    // and the heats are tightened one by one inside their outer list.
    static const QRegularExpression Gap(QStringLiteral(",\\s+"));
    QString text = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
    QString compact;
    qsizetype from = 0;
    // Copies the text between matches unchanged and rewrites each match: a list with 4 and 7 on
    // lines of their own becomes [4, 7]. `from` marks the end of what has been copied so far.
    for (auto match = NumberList.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch list = match.next();
        compact += QStringView(text).sliced(from, list.capturedStart() - from);
        compact += u'[' + list.captured(1).replace(Gap, QStringLiteral(", ")) + u']';
        from = list.capturedEnd();
    }
    // Adds what follows the last list; if nothing matched, `from` is still 0 and this copies the
    // whole text.
    compact += QStringView(text).sliced(from);
    return compact.toUtf8();
}

// Gives the lowest version that covers the content: history or edits make 3, finals alone make 2,
// anything else 1. As readMeeting refuses versions above the one it knows, a plain meeting stays
// readable for a program that knows only format 1.
int meetingFormatVersionOf(const Meeting& meeting)
{
    if (!meeting.resultHistory.empty() || !meeting.edits.empty())
        return 3;
    return meeting.finals.empty() ? 1 : 2;
}

// A cheap guess from the first byte that is not whitespace, after an optional byte-order mark. Any
// JSON object passes and empty input does not; whether it really is a meeting is settled by
// readMeeting.
bool looksLikeMeetingFile(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return view.trimmed().startsWith('{');
}

// The order of the tests decides which message a person sees: broken JSON first, then a foreign
// file, a repeated key, the version, and the fields last.
Reading<Meeting> readMeeting(const QByteArray& bytes)
{
    QByteArray json = bytes;
    // Removed before parsing so that the parser, repeatedKey and lineOfOffset work on the same
    // bytes and their offsets agree.
    if (json.startsWith("\xEF\xBB\xBF"))
        json.remove(0, 3);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        // Qt words the error in English only: the line is what helps.
        return notAMeeting(QStringLiteral("ошибка в записи JSON в строке %1.").arg(lineOfOffset(json, error.offset)));
    const QJsonObject root = document.object();
    // Comes before the search for repeated keys, so someone else's JSON is called foreign and not
    // a damaged meeting.
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != FormatName)
        return UiError(QStringLiteral("Это не файл встречи Tarvelon."));
    // Run only on text the parser has accepted, as repeatedKey expects well-formed JSON.
    if (const auto repeated = repeatedKey(json))
        return notAMeeting(QStringLiteral("поле «%1» записано дважды (строка %2).")
                               .arg(repeated->first)
                               .arg(repeated->second));
    const auto version = wholeNumber(root.value(QStringLiteral("version")));
    if (!version || *version < 1)
        return badField(QStringLiteral("version"), QStringLiteral("должно быть целым числом от 1"));
    // Refused before any other field is read: a newer format may hold things this reader would
    // report as damage, while the useful advice is to update.
    if (*version > MeetingFormatVersion)
        return UiError(QStringLiteral("Файл встречи записан более новой версией Tarvelon (формат %1): "
                                      "эта версия читает формат не новее %2. Обновите программу.")
                           .arg(*version)
                           .arg(MeetingFormatVersion));
    return MeetingReader(root).read();
}

Reading<Meeting> readMeetingFile(const QString& path)
{
    // A thousand heats of forty seats, names and results stay far below this.
    constexpr qint64 LargestMeeting = qint64{64} * 1024 * 1024;
    // Reading stops once the limit is passed, so a huge file chosen by mistake is never loaded
    // whole.
    Reading<QByteArray> read =
        readInputFile(path, LargestMeeting, QStringLiteral("Это не файл встречи Tarvelon: файл слишком велик."));
    // Returned unchanged, since the messages about opening and reading already name the file.
    if (auto* failure = std::get_if<UiError>(&read))
        return std::move(*failure);
    Reading<Meeting> meeting = readMeeting(std::get<QByteArray>(read));
    // readMeeting knows only bytes, so the path is added here. Both texts go into one arg call, so
    // a percent sign and digit in the path cannot be mistaken for the place of the message.
    if (auto* failure = std::get_if<UiError>(&meeting))
        return UiError(QStringLiteral("«%1»: %2").arg(path, failure->message()));
    return meeting;
}

// The meeting is written as it stands, without a call to checkMeeting; those rules are applied
// when the file is read back.
std::optional<UiError> saveMeetingFile(const QString& path, const Meeting& meeting)
{
    return writeFileWhole(path, meetingFileBytes(meeting));
}

} // namespace tarvelon
