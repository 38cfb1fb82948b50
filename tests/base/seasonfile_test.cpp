/*
 * Checks how a season document is written, read back and turned into its rounds. The tests save
 * real files in temporary folders, read them again and compare either the whole document or the
 * exact refusal text. Round files are stored relative to the season file and have to be resolved
 * against its path before the meetings are read, which is what lets a whole folder be moved.
 * Refused input is covered by a table of raw bytes that needs no file.
 */
#include "base/meetingfile.h"
#include "base/seasonfile.h"
#include "base/seasonfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvelon;

namespace {

// A meeting of two with a result for each heat typed in `typed` (none for the rest).
Meeting raced(const std::string& title, const std::vector<const char*>& typed)
{
    // Builds a two-person, two-heat meeting in which only the results vary, so two calls with the
    // same arguments give the same meeting. `typed` may hold at most two entries, one for each
    // heat, and each must parse: std::get throws on a failed parse.
    Meeting m;
    m.peoples = 2;
    m.cars = 2;
    m.heats = {{1, 2}, {2, 1}};
    m.names = {"Анна", "Борис"};
    m.title = title;
    m.date = "2026-05-01";
    for (std::size_t h = 0; h < typed.size(); ++h) {
        // Heats are numbered from 1 while `typed` is indexed from 0, so typed[0] is the result of
        // heat 1.
        const auto heat = static_cast<std::int32_t>(h) + 1;
        const auto parsed = parseResult(typed[h], heatSeatsOf(m, heat));
        // storeResult hands back a failure or nothing. A meeting that cannot be built ends the
        // whole run, since no check made on it would mean anything.
        if (auto failure = storeResult(m, heat, std::get<ParsedResult>(parsed).result))
            qFatal("%s", failure->message.c_str());
    }
    return m;
}

SeasonDocument cup()
{
    // The second round is left without a name on purpose, so that reading it has to fall back on
    // the meeting's own title. The other fields are filled too, so that a field lost in saving
    // shows up in the comparison.
    SeasonDocument season;
    season.title = "Кубок клуба 2026";
    season.rounds = {{"rounds/spring.tarvelon", "Весенний этап"}, {"rounds/summer.tarvelon", ""}};
    season.dropWorst = 1;
    season.points = {25, 18, 15};
    season.merges = {{"Иванов Пётр", {"иванов петр", "Иваноф Петр"}}};
    season.countUnfinished = true;
    return season;
}

QString message(const Reading<SeasonDocument>& reading)
{
    // An empty string stands for a successful read. Comparing texts instead of testing for success
    // makes a failed check print the refusal itself.
    const auto* failure = std::get_if<UiError>(&reading);
    return failure ? failure->message() : QString();
}

} // namespace

class SeasonFileTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripsWithFilesRelativeToTheSeason()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cup.tarvelon-season"));
        SeasonDocument season = cup();
        // An absolute file in the season's folder is saved relative to it.
        season.rounds[1].file = dir.filePath(QStringLiteral("rounds/summer.tarvelon")).toStdString();
        // Saving returns an error or nothing, so `!` means it succeeded.
        QVERIFY(!saveSeasonFile(path, season));
        const Reading<SeasonDocument> read = readSeasonFile(path);
        QCOMPARE(message(read), QString());
        // Equal to a fresh cup(), not to the `season` that was saved: the absolute path of the
        // second round has to come back as "rounds/summer.tarvelon".
        QVERIFY(std::get<SeasonDocument>(read) == cup());
        QCOMPARE(roundFilePath(path, "rounds/spring.tarvelon"), dir.filePath(QStringLiteral("rounds/spring.tarvelon")));
        QCOMPARE(roundFilePath(path, "../other/a.tarvelon"),
                 QDir::cleanPath(dir.path() + QStringLiteral("/../other/a.tarvelon")));
        QVERIFY(isSeasonFilePath(path));
        QVERIFY(!isSeasonFilePath(QStringLiteral("a.tarvelon")));
    }

    void aMovedFolderKeepsItsRounds()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("club/rounds")));
        const QString club = root.filePath(QStringLiteral("club"));
        // The spring meeting has no title but is named in the season, and the summer one is the
        // reverse. Their results differ as well, so neither passes for a copy of the other.
        QVERIFY(!saveMeetingFile(club + QStringLiteral("/rounds/spring.tarvelon"), raced("", {"1 2", "1 2"})));
        QVERIFY(!saveMeetingFile(club + QStringLiteral("/rounds/summer.tarvelon"), raced("Летний кубок", {"2 1", "2 1"})));
        QVERIFY(!saveSeasonFile(club + QStringLiteral("/cup.tarvelon-season"), cup()));
        // Renamed after all three files are written. A path kept in absolute form would still
        // point into "club", which no longer exists, and the round would end up among the
        // problems.
        QVERIFY(QDir(root.path()).rename(QStringLiteral("club"), QStringLiteral("moved")));

        const QString moved = root.filePath(QStringLiteral("moved/cup.tarvelon-season"));
        const Reading<SeasonDocument> read = readSeasonFile(moved);
        QCOMPARE(message(read), QString());
        // The document as read still holds relative paths; they are resolved against the season
        // file's new place before any meeting is opened.
        const SeasonFiles files = readSeasonRounds(withFilesResolved(std::get<SeasonDocument>(read), moved));
        QVERIFY(files.problems.empty());
        QCOMPARE(files.paths, (QStringList{root.filePath(QStringLiteral("moved/rounds/spring.tarvelon")),
                                           root.filePath(QStringLiteral("moved/rounds/summer.tarvelon"))}));
        // The name given, else the meeting's title.
        QCOMPARE(files.rounds.at(0).name, std::string("Весенний этап"));
        QCOMPARE(files.rounds.at(1).name, std::string("Летний кубок"));
    }

    void aRoundThatCopiesAnotherIsRefusedNamingBoth()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.tarvelon"));
        const QString earlier = dir.filePath(QStringLiteral("a-earlier.tarvelon"));
        const QString other = dir.filePath(QStringLiteral("b.tarvelon"));
        QVERIFY(!saveMeetingFile(a, raced("", {"1 2", "1 2"})));
        // The same meeting saved after its first heat: its one result agrees with the first result
        // of `a`. `other` has the same people, date and heats but different results, and that is
        // enough to make it a meeting of its own.
        QVERIFY(!saveMeetingFile(earlier, raced("", {"1 2"})));
        QVERIFY(!saveMeetingFile(other, raced("", {"2 1", "2 1"})));
        SeasonDocument season;
        season.rounds = {{a.toStdString(), ""}, {other.toStdString(), ""}, {earlier.toStdString(), ""}};
        const SeasonFiles files = readSeasonRounds(season);
        // Of two copies the one listed first stays, whatever its file name says, and the rounds
        // after it are still read.
        QCOMPARE(files.paths, (QStringList{a, other}));
        // With neither a round name nor a meeting title, the name is made from the date 2026-05-01
        // and the file name.
        QCOMPARE(files.rounds.at(0).name, std::string("01.05.2026 a.tarvelon"));
        QCOMPARE(files.problems.size(), std::size_t{1});
        QCOMPARE(files.problems[0].message,
                 QStringLiteral("%1: та же встреча, что и в файле %2 (копия или другое сохранение); "
                                "оставьте в чемпионате один из них")
                     .arg(QDir::toNativeSeparators(earlier), QDir::toNativeSeparators(a)));
    }

    void brokenAndNewerFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        // The opening fields of a valid file, ending in a comma, so that a row has only to add the
        // part it is about and the closing brace.
        const QByteArray head = R"({"format": "tarvelon-season", "version": 1, )";
        QTest::newRow("broken JSON") << QByteArray("{\n\"format\": \"tarvelon-season\",\n")
                                     << QStringLiteral("Файл чемпионата поврежден: ошибка в записи JSON в строке 3.");
        QTest::newRow("a meeting") << QByteArray(R"({"format": "tarvelon-meeting", "version": 1})")
                                   << QStringLiteral("Это не файл чемпионата Tarvelon.");
        QTest::newRow("newer") << QByteArray(R"({"format": "tarvelon-season", "version": 2, "rounds": []})")
                               << QStringLiteral("Файл чемпионата записан более новой версией Tarvelon (формат 2): "
                                                 "эта версия читает формат не новее 1. Обновите программу.");
        QTest::newRow("no version") << QByteArray(R"({"format": "tarvelon-season", "rounds": []})")
                                    << QStringLiteral("Файл чемпионата поврежден: поле «version» должно быть целым "
                                                      "числом от 1.");
        QTest::newRow("no rounds") << head + "\"title\": \"\"}"
                                   << QStringLiteral("Файл чемпионата поврежден: поле «rounds» должно быть списком "
                                                     "этапов.");
        QTest::newRow("a round without a file") << head + R"("rounds": [{"name": "a"}]})"
                                                << QStringLiteral("Файл чемпионата поврежден: поле «rounds» должно "
                                                                  "указывать файл встречи каждого этапа.");
        QTest::newRow("negative drop") << head + R"("rounds": [], "drop_worst": -1})"
                                       << QStringLiteral("Файл чемпионата поврежден: поле «drop_worst» должно быть "
                                                         "целым числом от 0.");
        QTest::newRow("points") << head + R"("rounds": [], "points": [10, 2.5]})"
                                << QStringLiteral("Файл чемпионата поврежден: поле «points» должно быть списком "
                                                  "целых чисел от 0.");
        QTest::newRow("a merge without its spelling")
            << head + R"("rounds": [], "merges": [{"shown": " ", "names": []}]})"
            << QStringLiteral("Файл чемпионата поврежден: поле «merges» должно давать каждому объединению имя "
                              "для показа и список написаний.");
        // The format, the version and an empty list of rounds are enough; the empty refusal here
        // means the bytes are accepted.
        QTest::newRow("the least season") << head + R"("rounds": []})" << QString();
    }

    void brokenAndNewerFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QCOMPARE(message(readSeason(bytes)), refusal);
    }

    void theFileNamesItself()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cup.tarvelon-season"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // There are no rounds here either, yet the refusal is about the version: it is judged
        // first, since the fields of a newer format cannot be held to this one's rules.
        file.write(R"({"format": "tarvelon-season", "version": 7})");
        // Closing flushes the bytes, which the read by path below depends on.
        file.close();
        // Reading by path puts the file's name before the refusal that reading from bytes gives.
        // Only the beginning is compared, as the table above covers the full wording.
        QVERIFY(message(readSeasonFile(path)).startsWith(QStringLiteral("«%1»: Файл чемпионата записан более новой")
                                                             .arg(QDir::toNativeSeparators(path))));
    }
};

QTEST_GUILESS_MAIN(SeasonFileTest)
#include "seasonfile_test.moc"
