/*
 * Checks the file format of a single meeting: what is written is read back equal, and what
 * contradicts itself is refused with the field named. sampleMeeting() and meetingWithFinals()
 * supply valid meetings, which the tests write, read, compare and write again, so that both the
 * values and the bytes are held steady. The tables of broken files start from the same valid bytes
 * and change one thing, mostly through withField(), then look for a given text in the failure. The
 * version number is checked along the way: a meeting gets the lowest format that can hold it. The
 * last tests use real files, for the path in a message and for a save cut short.
 */
#include "base/meetingfile.h"
#include "tests/base/savefaults.h"

#include <QFile>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvelon;

namespace {

// A valid meeting that uses the awkward parts of the format at once: an empty seat (0), a
// participant who leaves, a raced heat without a result, and names that are blank, contain quotes
// or look like markup. Many tables of broken files build on it, and their messages count on its
// five heats and five participants, so a change here reaches those texts too.
Meeting sampleMeeting()
{
    Meeting m;
    m.peoples = 5;
    m.cars = 2;
    m.heats = {{1, 2}, {3, 4}, {5, 1}, {2, 3}, {4, 0}};
    m.racedHeats = 3;
    m.title = "Кубок клуба, 3 этап";
    m.date = "2026-12-16";
    // Four names for five participants: the list may be shorter than the field.
    m.names = {"Анна", "", "Борис \"Быстрый\"", "<b>Ёжик</b>"};
    // Participant 5 leaves after heat 3 and nobody joins. This is valid only because heats 4 and 5
    // do not seat number 5.
    m.lineupChanges = {{3, {5}, 0}};
    // Heat 2: car 2 first, car 1 did not finish; heat 3: a dead heat.
    m.results = {std::nullopt, HeatResult{{{0, Mark::DidNotFinish}, {1, Mark::None}}},
                 HeatResult{{{1, Mark::None}, {1, Mark::None}}}};
    m.rules = {{10, 6, 3, 1}, 1};
    // An identity is 32 hexadecimal digits; the reader refuses any other length or letter.
    m.id = "0123456789abcdef0123456789abcdef";
    return m;
}

// Every heat raced, then a ladder of two fair series: the lower final is
// in and its best has moved up, the top final has one heat of two.
Meeting meetingWithFinals()
{
    Meeting m;
    m.peoples = 5;
    m.cars = 2;
    m.heats = {{1, 2}, {3, 4}, {5, 1}, {2, 3}, {4, 5}};
    m.names = {"Анна", "Борис"};
    m.rules = {{10, 6}, 1};
    // Reads a result as a person types it, cars in order of finish, so "2 1" means that car 2 won.
    // A typing that does not parse makes std::get throw, which would show a mistake in this
    // fixture.
    const auto type = [](const HeatSeats& seats, const char* typing) {
        return std::get<ParsedResult>(parseResult(typing, seats)).result;
    };
    for (const auto& [heat, typing] : {std::pair{1, "1 2"}, {2, "1 2"}, {3, "2 1"}, {4, "1 2"}, {5, "1 2"}})
        storeResult(m, heat, type(heatSeatsOf(m, heat), typing));
    FinalsSetup setup;
    setup.finals = 2;
    setup.moveUp = 1;
    setup.series = true;
    // Above the largest signed 32-bit number, 2147483647, but within the unsigned range, so a
    // reader that took the seed for a signed value would fail the round trip.
    setup.drawSeed = 4000000000u;
    // QVERIFY returns without a value and cannot be used in a function that returns a Meeting, so
    // a failed setup stops the program with qFatal.
    if (auto failure = setFinals(m, setup))
        qFatal("%s", failure->message.c_str());
    // Heats 1 and 2 complete the lower final and heat 3 opens the top one. The seats are asked for
    // anew on each turn, because the top final's line-up depends on who has just moved up.
    for (const auto& [heat, typing] : {std::pair{1, "2 1"}, {2, "1 2"}, {3, "1 2нс"}}) {
        if (auto failure = storeFinalResult(m, heat, type(finalHeatSeatsOf(m, heat), typing)))
            qFatal("%s", failure->message.c_str());
    }
    return m;
}

// Sets one field at the top level of the file, or removes it when the value is Undefined. The JSON
// is parsed and written anew, so the layout of the text may change; tests that need a fault in the
// text itself edit the bytes directly.
QByteArray withField(const QByteArray& json, const char* field, const QJsonValue& value)
{
    QJsonObject root = QJsonDocument::fromJson(json).object();
    if (value.isUndefined())
        root.remove(QLatin1String(field));
    else
        root.insert(QLatin1String(field), value);
    return QJsonDocument(root).toJson();
}

// Gives an empty string for a meeting that was read. Comparing with QString() therefore prints the
// reader's own message when a test fails, where a plain check would only say false.
QString failureOf(const Reading<Meeting>& read)
{
    const auto* failure = std::get_if<UiError>(&read);
    return failure ? failure->message() : QString();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

// Each slot builds its own meeting or folder, so the tests can run alone and in any order. Qt Test
// pairs a slot whose name ends in _data with the slot of the same name without the ending, and
// runs the latter once for each row.
class MeetingFileTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripsExactly()
    {
        const Meeting m = sampleMeeting();
        const QByteArray bytes = meetingFileBytes(m);
        QVERIFY(looksLikeMeetingFile(bytes));
        const Reading<Meeting> read = readMeeting(bytes);
        QCOMPARE(failureOf(read), QString());
        QVERIFY(std::get<Meeting>(read) == m);
        // Written again, the same bytes: nothing drifts from one save to the next.
        QCOMPARE(meetingFileBytes(std::get<Meeting>(read)), bytes);
        // A person can find the names in the text as typed.
        QVERIFY(bytes.contains("\"Анна\""));
        QVERIFY(bytes.contains("\"id\": \"0123456789abcdef0123456789abcdef\""));
    }

    // Files written before meetings had an identity open, and are saved as
    // they were: the season tells them by their heats.
    void aFileWithoutIdentityOpensAndKeepsNone()
    {
        const QByteArray older = withField(meetingFileBytes(sampleMeeting()), "id", QJsonValue::Undefined);
        // Makes sure the field is really gone, since otherwise the test would pass without testing
        // anything.
        QVERIFY(!older.contains("\"id\""));
        const Reading<Meeting> read = readMeeting(older);
        QCOMPARE(failureOf(read), QString());
        Meeting expected = sampleMeeting();
        // An absent identity is read as an empty one; the reader must not make up a new one, or
        // the next save would change the file.
        expected.id.clear();
        QVERIFY(std::get<Meeting>(read) == expected);
        QVERIFY(!meetingFileBytes(std::get<Meeting>(read)).contains("\"id\""));
    }

    // The finals come back as they were saved, and only a meeting with
    // finals needs the newer format: an older program keeps opening the rest.
    void finalsRoundTripInTheNewerFormat()
    {
        const Meeting m = meetingWithFinals();
        // Confirms that the fixture has someone moved up into the top final, so the round trip
        // covers that list with something in it.
        QVERIFY(!m.finals.fields[0].movedUp.empty());
        const QByteArray bytes = meetingFileBytes(m);
        QCOMPARE(QJsonDocument::fromJson(bytes).object().value("version").toInt(), 2);
        const Reading<Meeting> read = readMeeting(bytes);
        QCOMPARE(failureOf(read), QString());
        QVERIFY(std::get<Meeting>(read) == m);
        QCOMPARE(meetingFileBytes(std::get<Meeting>(read)), bytes);

        Meeting without = m;
        // Clearing the finals must bring the version back to 1: the version follows from what the
        // meeting holds now, not from what it once held.
        without.finals = {};
        QCOMPARE(QJsonDocument::fromJson(meetingFileBytes(without)).object().value("version").toInt(), 1);
        QVERIFY(!meetingFileBytes(without).contains("\"finals\""));
    }

    // The results' history comes back as saved and needs the newest format;
    // without one the file is written as before, byte for byte.
    void resultHistoryRoundTripsInTheNewestFormat()
    {
        Meeting m = sampleMeeting();
        const QByteArray plain = meetingFileBytes(m);
        const auto result = [&](int heat, const char* typing) {
            return std::get<ParsedResult>(parseResult(typing, heatSeatsOf(m, heat))).result;
        };
        // Heat 2 already has a result in which car 1 did not finish, so this replaces it and the
        // history has to keep the old one.
        QVERIFY(!recordResult(m, 2, result(2, "1 2"), "2026-12-18 10:40:00"));
        QVERIFY(!undoLastResultChange(m, "2026-12-18 10:41:00"));
        // std::get takes the number of a successful call and throws if the call gave its other
        // alternative instead.
        QCOMPARE(std::get<std::int32_t>(clearResultForRerun(m, 2, "2026-12-18 10:42:00")), 4);
        const QByteArray bytes = meetingFileBytes(m);
        QCOMPARE(QJsonDocument::fromJson(bytes).object().value("version").toInt(), 3);
        // Pins the constant itself, so raising the format version has to be a deliberate step that
        // also changes this test.
        QCOMPARE(MeetingFormatVersion, 3);
        // The history keeps results as typed text. The replaced one reads as car 2 first, then car
        // 1 with its mark for not finishing.
        QVERIFY(bytes.contains("\"before\": \"2 1сх\""));
        const Reading<Meeting> read = readMeeting(bytes);
        QCOMPARE(failureOf(read), QString());
        QVERIFY(std::get<Meeting>(read) == m);
        QCOMPARE(meetingFileBytes(std::get<Meeting>(read)), bytes);

        QCOMPARE(QJsonDocument::fromJson(plain).object().value("version").toInt(), 1);
        QVERIFY(!plain.contains("result_history"));
    }

    void brokenResultHistorySaysWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = meetingFileBytes(sampleMeeting());
        // One history entry whose other fields are well formed, so a refusal can only come from
        // the heat or the typing passed in.
        const auto entry = [](const QJsonValue& heat, const QJsonValue& after) {
            return QJsonArray{QJsonObject{{"heat", heat}, {"before", ""}, {"after", after}, {"at", "10:00"},
                                          {"raced_before", 0}}};
        };
        QTest::newRow("not a list") << withField(good, "result_history", 3)
                                    << QStringLiteral("поле «result_history» должно быть списком изменений");
        // The number 12 could be turned into the text "12", but the reader must not convert it.
        QTest::newRow("typing not text") << withField(good, "result_history", entry(2, 12))
                                         << QStringLiteral("поле «result_history» должно быть списком изменений");
        // The entry is well formed by itself; it is wrong only against this meeting, which has
        // five heats.
        QTest::newRow("a heat the meeting lacks")
            << withField(good, "result_history", entry(9, "1 2"))
            << QStringLiteral("История результатов называет заезд 9, а заездов во встрече 5.");
        QTest::newRow("a control character") << withField(good, "result_history", entry(2, "1\x07 2"))
                                             << QStringLiteral("поле «result_history» содержит недопустимый знак U+0007");
    }

    void brokenResultHistorySaysWhatIsWrong()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString failure = failureOf(readMeeting(bytes));
        // The shared beginning is checked here once, so the rows need to give only the part that
        // differs.
        QVERIFY2(failure.startsWith(QStringLiteral("Файл встречи поврежден: ")), qPrintable(failure));
        QVERIFY2(failure.contains(message), qPrintable(failure));
    }

    // Swaps are saved with the heats they replaced, so that a later session
    // can still take the last one back; only a meeting with edits needs format 3.
    void heatEditsRoundTripAndUndoAfterReading()
    {
        Meeting m;
        m.peoples = 4;
        m.cars = 2;
        m.heats = {{1, 2}, {3, 4}, {4, 1}, {2, 3}, {1, 3}, {4, 2}};
        m.names = {"Анна"};
        // Copied before the swaps, as the state that undoing them must reach.
        const Meeting plain = m;
        // Each pair is a heat and a car. Participants 1 and 3 change places here, which makes heat
        // 1 {3, 2} and heat 2 {1, 4}. The next swap stays within heat 5 and turns {1, 3} into {3,
        // 1}.
        QVERIFY(!swapSeats(m, {1, 1}, {2, 1}, "2026-12-18 10:00"));
        QVERIFY(!swapSeats(m, {5, 1}, {5, 2}, "2026-12-18 10:05"));
        const QByteArray bytes = meetingFileBytes(m);
        QCOMPARE(QJsonDocument::fromJson(bytes).object().value("version").toInt(), 3);
        QVERIFY(bytes.contains("\"at\": \"2026-12-18 10:00\""));
        const Reading<Meeting> read = readMeeting(bytes);
        QCOMPARE(failureOf(read), QString());
        Meeting back = std::get<Meeting>(read);
        QVERIFY(back == m);
        QCOMPARE(meetingFileBytes(back), bytes);
        // The edits are taken back on the meeting that was read, not on the one in memory, which
        // shows that the file holds enough to restore the heats. Two edits need two calls.
        QVERIFY(!undoLastEdit(back));
        QVERIFY(!undoLastEdit(back));
        QVERIFY(back == plain);
        // With no edits left, the format falls back to the first version and the field disappears.
        QCOMPARE(QJsonDocument::fromJson(meetingFileBytes(back)).object().value("version").toInt(), 1);
        QVERIFY(!meetingFileBytes(back).contains("\"edits\""));

        // Heats before that name nobody of the meeting, or an edit of no heat, are refused.
        QJsonObject root = QJsonDocument::fromJson(bytes).object();
        QJsonArray edits = root.value("edits").toArray();
        QJsonObject edit = edits[0].toObject();
        // Participant 9 does not exist in a meeting of four.
        edit.insert("heats_before", QJsonArray{QJsonArray{9, 1}});
        edits[0] = edit;
        QCOMPARE(failureOf(readMeeting(withField(bytes, "edits", edits))),
                 QStringLiteral("Файл встречи поврежден: поле «edits» называет заезд не из участников встречи."));
        // The meeting has six heats, so heat 7 is none of them. The bad earlier heats are still in
        // the entry, and the expected message shows that the heat number is reported before them.
        edit.insert("heat", 7);
        edits[0] = edit;
        QCOMPARE(failureOf(readMeeting(withField(bytes, "edits", edits))),
                 QStringLiteral("Файл встречи поврежден: поле «edits» должно быть списком правок заездов."));
    }

    // A file as the first format wrote it opens, and saves with its data unchanged.
    void anOlderFileOpensAndSavesUnchanged()
    {
        const QByteArray older = R"({
    "format": "tarvelon-meeting",
    "version": 1,
    "title": "Осенний этап",
    "date": "2026-10-03",
    "participants": 3,
    "cars": 2,
    "raced_heats": 2,
    "names": ["Анна", "Борис", "Вера"],
    "heats": [[1, 2], [3, 1], [2, 3]],
    "lineup_changes": [],
    "results": [{"heat": 1, "order": "2 1"}, {"heat": 2, "order": "1 2сх"}],
    "rules": {"points": [5, 2], "drop": 0}
})";
        const Reading<Meeting> read = readMeeting(older);
        QCOMPARE(failureOf(read), QString());
        const Meeting& m = std::get<Meeting>(read);
        QVERIFY(m.finals.empty());
        const QByteArray saved = meetingFileBytes(m);
        QJsonObject before = QJsonDocument::fromJson(older).object();
        QJsonObject after = QJsonDocument::fromJson(saved).object();
        // Compared as JSON objects, so spacing and the order of keys do not matter, but a field
        // added or lost does. The writer must therefore leave out fields such as the identity when
        // they are empty.
        QCOMPARE(after, before);
    }

    void brokenFinalsSayWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = meetingFileBytes(meetingWithFinals());
        const QJsonObject finals = QJsonDocument::fromJson(good).object().value("finals").toObject();
        // Changes one field inside the finals and leaves the others valid. It works on a copy, so
        // the rows do not affect each other.
        const auto with = [&](const char* field, const QJsonValue& value) {
            QJsonObject changed = finals;
            changed.insert(QLatin1String(field), value);
            return withField(good, "finals", changed);
        };
        QTest::newRow("not an object") << withField(good, "finals", 3)
                                       << QStringLiteral("поле «finals» должно задавать финалы");
        QTest::newRow("unknown car choice") << with("car_choice", "жребий")
                                            << QStringLiteral("поле «finals» должно задавать число финалов");
        // 5000000000 is past the unsigned 32-bit limit of 4294967295, while the 4000000000 of the
        // valid meeting fits.
        QTest::newRow("seed out of range") << with("draw_seed", 5e9)
                                           << QStringLiteral("поле «finals» должно задавать число финалов");
        // Finals are named by letters, so "1" is refused although it is text, as the field
        // requires.
        QTest::newRow("a final with no letter")
            << with("heats", QJsonArray{QJsonObject{{"final", "1"}, {"round", 1}, {"seats", QJsonArray{1, 2}}}})
            << QStringLiteral("поле «finals.heats» должно быть списком заездов финалов");
        // Participant 1 is seeded in both finals. Each list is valid alone; only the two together
        // are wrong.
        QTest::newRow("a finalist seeded twice")
            << with("fields", QJsonArray{QJsonObject{{"seeded", QJsonArray{1}}, {"moved_up", QJsonArray{}}, {"kept_seats", 0}},
                                         QJsonObject{{"seeded", QJsonArray{1, 3}}, {"moved_up", QJsonArray{}}, {"kept_seats", 0}}})
            << QStringLiteral("Участник 1 посеян в два финала.");
        // The finals have two cars, so an order naming car 3 cannot belong to the heat.
        QTest::newRow("a car not in the final heat")
            << with("results", QJsonArray{QJsonObject{{"heat", 1}, {"order", "3 1"}}})
            << QStringLiteral("результат финального заезда 1: Машины 3 нет в этом заезде");
        // Car 2 is missing from the order. A car that did not finish has to be named with its
        // mark, not left out.
        QTest::newRow("a final result naming not every car")
            << with("results", QJsonArray{QJsonObject{{"heat", 1}, {"order", "1"}}})
            << QStringLiteral("результат финального заезда 1: называет не все машины.");
    }

    void brokenFinalsSayWhatIsWrong()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString failure = failureOf(readMeeting(bytes));
        QVERIFY2(failure.startsWith(QStringLiteral("Файл встречи поврежден: ")), qPrintable(failure));
        QVERIFY2(failure.contains(message), qPrintable(failure));
    }

    void brokenFilesSayWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = meetingFileBytes(sampleMeeting());
        // The text stops just before the heats, which leaves the outer object open, as a file
        // copied only in part would.
        QByteArray cut = good.left(good.indexOf("\"heats\""));
        QTest::newRow("cut off") << cut << QStringLiteral("Файл встречи поврежден: ошибка в записи JSON в строке");
        // Correct JSON without the format's name gets a message of its own: such a file is
        // something else, not a damaged meeting.
        QTest::newRow("not a meeting") << QByteArray("{\"a\": 1}") << QStringLiteral("Это не файл встречи Tarvelon.");
        // One above the constant, so the row still tests the first unknown version after the
        // constant is raised.
        QTest::newRow("newer format") << withField(good, "version", MeetingFormatVersion + 1)
                                      << QStringLiteral("Файл встречи записан более новой версией Tarvelon (формат %1): "
                                                        "эта версия читает формат не новее %2.")
                                             .arg(MeetingFormatVersion + 1)
                                             .arg(MeetingFormatVersion);
        QTest::newRow("count is text") << withField(good, "cars", QStringLiteral("два"))
                                       << QStringLiteral("Файл встречи поврежден: поле «cars» должно быть целым числом.");
        // A fraction must be refused, not cut down to 4.
        QTest::newRow("fraction") << withField(good, "participants", 4.5)
                                  << QStringLiteral("Файл встречи поврежден: поле «participants» должно быть целым числом.");
        // The second entry is the number 7, and the message counts heats from 1.
        QTest::newRow("heat not a list") << withField(good, "heats", QJsonArray{QJsonArray{1, 2}, 7})
                                         << QStringLiteral("поле «heats» в заезде 2 должно быть списком номеров участников.");
        QTest::newRow("twice in a heat")
            << withField(good, "heats", QJsonArray{QJsonArray{1, 1}, QJsonArray{3, 4}, QJsonArray{5, 2}})
            << QStringLiteral("Файл встречи поврежден: Участник 1 дважды в заезде 1.");
        // One above the limit of 40. The sample's heats of two seats do not fit 41 cars either,
        // but the limit is what must be reported.
        QTest::newRow("too many cars") << withField(good, "cars", 41) << QStringLiteral("Число машин должно быть от 1 до 40");
        QTest::newRow("names not strings") << withField(good, "names", QJsonArray{1, 2})
                                           << QStringLiteral("поле «names» должно быть списком имен.");
        QTest::newRow("result of a car not in the heat")
            << withField(good, "results", QJsonArray{QJsonObject{{"heat", 2}, {"order", "1 7"}}})
            << QStringLiteral("результат заезда 2: ");
        QTest::newRow("result names not every car")
            << withField(good, "results", QJsonArray{QJsonObject{{"heat", 2}, {"order", "2"}}})
            << QStringLiteral("результат заезда 2 называет не все машины.");
        QTest::newRow("negative drop") << withField(good, "rules", QJsonObject{{"drop", -1}})
                                       << QStringLiteral("поле «rules» должно задавать");
        // Participant 5 is seated in heat 3, so leaving after heat 1 contradicts the heats.
        QTest::newRow("leaver drives on") << withField(good, "lineup_changes",
                                                       QJsonArray{QJsonObject{{"after_heat", 1}, {"left", QJsonArray{5}}, {"joined", 0}}})
                                          << QStringLiteral("Участник 5 ушел после заезда 1, но едет в заезде 3.");
    }

    // Files that say two things at once, or more than a meeting can hold:
    // refused with the field named, never read one way or the other.
    void contradictoryFilesNameTheField_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = meetingFileBytes(sampleMeeting());
        const auto result = [](int heat, const char* order) {
            return QJsonObject{{"heat", heat}, {"order", QString::fromUtf8(order)}};
        };
        const auto change = [](int after, QJsonArray left, int joined) {
            return QJsonObject{{"after_heat", after}, {"left", left}, {"joined", joined}};
        };
        // The two results disagree on who won heat 2. Keeping the first or the last would silently
        // choose a winner.
        QTest::newRow("two results of one heat")
            << withField(good, "results", QJsonArray{result(2, "2 1"), result(2, "1 2")})
            << QStringLiteral("поле «results» содержит два результата заезда 2.");
        // Qt's JSON object holds a key once, so a repeated key can only be made by editing the
        // text. The same holds for the reader: after an ordinary parse the repeat would no longer
        // be visible.
        QByteArray twice = good;
        twice.replace("\"results\": [", "\"results\": [],\n    \"results\": [");
        QTest::newRow("a key twice") << twice << QStringLiteral("поле «results» записано дважды (строка");
        QByteArray nestedTwice = good;
        nestedTwice.replace("\"drop\": 1", "\"drop\": 1, \"dr\\u006fp\": 0");
        QTest::newRow("a key twice, spelt otherwise") << nestedTwice << QStringLiteral("поле «drop» записано дважды");
        // The count is bounded by the five participants of the meeting, so a huge number is
        // refused for what it is.
        QTest::newRow("a billion newcomers")
            << withField(good, "lineup_changes", QJsonArray{change(3, {}, 1000000000)})
            << QStringLiteral("поле «lineup_changes» называет пришедших больше, чем участников во встрече (5).");
        // The same person leaves after heat 3 and again after heat 4; the next row repeats the
        // number within one step. Both must be caught.
        QTest::newRow("one leaver twice")
            << withField(good, "lineup_changes", QJsonArray{change(3, {5}, 0), change(4, {5}, 0)})
            << QStringLiteral("поле «lineup_changes» называет ушедшим участника 5 дважды.");
        QTest::newRow("one leaver twice in a step")
            << withField(good, "lineup_changes", QJsonArray{change(3, {5, 5}, 0)})
            << QStringLiteral("поле «lineup_changes» называет ушедшим участника 5 дважды.");
        // The largest signed 32-bit number, far past the five heats; arithmetic that added to it
        // before checking would overflow.
        QTest::newRow("drop past the heats")
            << withField(good, "rules", QJsonObject{{"points", QJsonArray{}}, {"drop", 2147483647}})
            << QStringLiteral("поле «rules.drop» должно быть от 0 до числа заездов (5).");
        // The limit is 40 values, the same as the largest number of cars, since a heat has no more
        // places than that.
        QJsonArray manyPoints;
        for (int i = 0; i < 100000; ++i)
            manyPoints.append(1);
        QTest::newRow("a hundred thousand places")
            << withField(good, "rules", QJsonObject{{"points", manyPoints}, {"drop", 0}})
            << QStringLiteral("поле «rules.points» содержит больше 40 значений");
        QTest::newRow("points past the bound")
            << withField(good, "rules", QJsonObject{{"points", QJsonArray{2147483647}}, {"drop", 0}})
            << QStringLiteral("поле «rules.points» должно задавать очки за места целыми числами от 0 до 1000000.");
        // The string literal knows its length, so the NUL is part of the title and does not end
        // it.
        QTest::newRow("NUL in the title") << withField(good, "title", QStringLiteral("Кубок\u0000"))
                                          << QStringLiteral("поле «title» содержит недопустимый знак U+0000.");
        // Written as an escape in the bytes, because half a surrogate pair has no valid UTF-8 form
        // and would be replaced if it went through a QString into the file.
        QByteArray surrogate = good;
        surrogate.replace("\"title\": \"", "\"title\": \"\\ud800");
        QTest::newRow("half a surrogate pair in the title")
            << surrogate << QStringLiteral("поле «title» содержит недопустимый знак U+D800.");
        QTest::newRow("a control in a name") << withField(good, "names", QJsonArray{QStringLiteral("А\u0007")})
                                             << QStringLiteral("поле «names» содержит недопустимый знак U+0007.");
        // Still 32 characters long, but the last is a g, so a check of the length alone would let
        // it through.
        QTest::newRow("identity not hex")
            << withField(good, "id", QStringLiteral("0123456789abcdef0123456789abcdeg"))
            << QStringLiteral("поле «id» должно быть строкой из 32 шестнадцатеричных цифр.");
        QTest::newRow("identity a number")
            << withField(good, "id", 12) << QStringLiteral("поле «id» должно быть строкой из 32 шестнадцатеричных цифр.");
        // This row and the next stand just outside the two ends of the allowed range, 0 to 5.
        QTest::newRow("raced heats below zero")
            << withField(good, "raced_heats", -1) << QStringLiteral("поле «raced_heats» должно быть от 0 до числа заездов (5).");
        QTest::newRow("raced heats past the heats")
            << withField(good, "raced_heats", 6) << QStringLiteral("поле «raced_heats» должно быть от 0 до числа заездов (5).");
    }

    void contradictoryFilesNameTheField()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString failure = failureOf(readMeeting(bytes));
        QVERIFY2(failure.startsWith(QStringLiteral("Файл встречи поврежден: ")), qPrintable(failure));
        QVERIFY2(failure.contains(message), qPrintable(failure));
    }

    // What a hand or another program wrote is kept as this program keeps it,
    // and from then on every save gives the same bytes: long names lose no
    // more than their cut, a family emoji keeps its joiners.
    void whatWasReadIsSavedAsRead()
    {
        Meeting m = sampleMeeting();
        // The cut falls just after a blank.
        m.title = (QString(99, u'К') + QStringLiteral(" этап третий")).toStdString();
        // Texts are cut to 100 UTF-16 units and then lose blanks and joiners at the ends. Here 99
        // letters and the blank fill the limit, and the blank is dropped, which leaves 99.
        m.names = {(QString(99, u'Я') + QStringLiteral(" Петрова")).toStdString(),
                   QStringLiteral("Семья 👩\u200D👩\u200D👧").toStdString(),
                   QStringLiteral("\u200DБорис\u200D \u200D").toStdString(),
                   (QString(97, u'x') + QStringLiteral("👩\u200D👧")).toStdString()};
        const Reading<Meeting> first = readMeeting(meetingFileBytes(m));
        QCOMPARE(failureOf(first), QString());
        const Meeting& read = std::get<Meeting>(first);
        QCOMPARE(QString::fromStdString(read.title), QString(99, u'К'));
        QCOMPARE(QString::fromStdString(read.names[0]), QString(99, u'Я'));
        QCOMPARE(QString::fromStdString(read.names[1]), QStringLiteral("Семья 👩\u200D👩\u200D👧"));
        QCOMPARE(QString::fromStdString(read.names[2]), QStringLiteral("Борис"));
        // Cut inside the emoji: its first person stays, with no joiner after her.
        QCOMPARE(QString::fromStdString(read.names[3]), QString(97, u'x') + QStringLiteral("👩"));

        // From here on nothing may change. The cleaned meeting goes through the file once more and
        // must come out equal and with the same bytes, which fails if one pass left something for
        // the next to trim.
        const QByteArray saved = meetingFileBytes(read);
        const Reading<Meeting> again = readMeeting(saved);
        QCOMPARE(failureOf(again), QString());
        QVERIFY(std::get<Meeting>(again) == read);
        QCOMPARE(meetingFileBytes(std::get<Meeting>(again)), saved);
    }

    void brokenFilesSayWhatIsWrong()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString failure = failureOf(readMeeting(bytes));
        // Looks for the text anywhere, without the shared beginning the other tables require,
        // because a foreign file and a newer format are not reported as damage.
        QVERIFY2(failure.contains(message), qPrintable(failure));
    }

    void aFileNamesItselfInItsFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("встреча.tarvelon"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ broken");
        // Closing flushes the text to the disk before the reader opens the same path.
        file.close();
        // The reader of bytes knows no path, so the reader of files has to put it in front of the
        // message.
        QVERIFY(failureOf(readMeetingFile(path)).startsWith(QStringLiteral("«%1»: Файл встречи поврежден").arg(path)));
    }

    void anInterruptedSaveKeepsTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.tarvelon"));
        Meeting small = sampleMeeting();
        QVERIFY(!saveMeetingFile(path, small));
        const QByteArray earlier = fileBytes(path);
        Meeting big = small;
        // 900 names of 90 letters take 81000 bytes or more, far past the 100 bytes of room left
        // below, so the save cannot finish. The number of participants is raised to match the
        // names.
        big.names.assign(900, std::string(90, 'x'));
        big.peoples = 900;
        {
            // The disk fills part of the way through the larger file.
            testing::FileSizeLimit limit(static_cast<rlim_t>(earlier.size() + 100));
            // The inner braces end the limit's lifetime here, so it is in force only for the save
            // that has to fail.
            QVERIFY(saveMeetingFile(path, big).has_value());
        }
        // The old bytes must be whole: a writer that opened the target itself for writing would
        // have cut it off before running out of room.
        QCOMPARE(fileBytes(path), earlier);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("m.tarvelon")});
    }
};

QTEST_GUILESS_MAIN(MeetingFileTest)
#include "meetingfile_test.moc"
