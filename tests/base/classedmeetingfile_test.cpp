/*
 * Checks that a meeting day split into classes survives its file format and that damaged files are
 * refused with a message saying where the trouble is. twoClasses() builds one valid day. The round
 * trip saves it and reads it back whole, while the table of broken files passes that same day
 * through edited(), which changes its JSON before the reader sees it. A further check holds the
 * border with the format of a single meeting: its reader must turn the classes away.
 */
#include "base/classedmeetingfile.h"
#include "base/meetingfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvelon;

namespace {

// Adults on four heats (one raced, with a result), juniors on two; both on two cars.
ClassedMeeting twoClasses()
{
    Meeting adults;
    adults.peoples = 4;
    adults.cars = 2;
    adults.heats = {{1, 2}, {3, 4}, {2, 3}, {4, 1}};
    // One raced heat goes with exactly one result. Places are listed by car, so {2, 1} means that
    // car 2 won and car 1 came second.
    adults.racedHeats = 1;
    adults.results = {HeatResult{{{2, Mark::None}, {1, Mark::None}}}};
    adults.names = {"Иванов Петр", "Анна"};
    adults.title = "Кубок клуба";
    adults.date = "2026-12-18";
    Meeting juniors;
    juniors.peoples = 2;
    juniors.cars = 2;
    juniors.heats = {{1, 2}, {2, 1}};
    juniors.names = {"Коля", "Маша"};
    ClassedMeeting day;
    day.classes = {{"Взрослые", adults}, {"Юниоры", juniors}};
    // The counts must match the heats given above, four for the first class and two for the
    // second, or the running order would not cover the day.
    day.running = runningOrderOf({4, 2}, ClassSequence::Interleaved);
    return day;
}

// Takes a plain function pointer, so only lambdas that capture nothing can be passed. The day is
// written by the real writer first, which leaves the edit as the one thing wrong with the bytes.
QByteArray edited(void (*edit)(QJsonObject&))
{
    QJsonObject root = QJsonDocument::fromJson(classedMeetingFileBytes(twoClasses())).object();
    edit(root);
    return QJsonDocument(root).toJson();
}

} // namespace

class ClassedMeetingFileTest : public QObject {
    Q_OBJECT

private slots:
    void aMeetingOfClassesComesBackAsItWasThroughTheFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("день.tarvelon"));
        QCOMPARE(saveClassedMeetingFile(path, twoClasses()), std::nullopt);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(holdsClasses(bytes));
        const auto read = readClassedMeetingFile(path);
        QVERIFY2(!failureOf(read), qPrintable(failureOf(read) ? failureOf(read)->message() : QString()));
        QVERIFY(std::get<ClassedMeeting>(read) == twoClasses());
    }

    // A program that reads one meeting refuses the classes with its own message
    // rather than opening one class and losing the others on its next save.
    void aReaderOfOneMeetingRefusesTheClasses()
    {
        const auto read = readMeeting(classedMeetingFileBytes(twoClasses()));
        QVERIFY(failureOf(read));
        QVERIFY(failureOf(read)->message().contains(QStringLiteral("более новой версией Tarvelon (формат 4)")));
        // The opposite case: one class's meeting saved by itself must not be taken for a file of
        // classes.
        QVERIFY(!holdsClasses(meetingFileBytes(twoClasses().classes.front().meeting)));
    }

    void brokenFilesSayWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Qt's JSON values are copies, so each changed level has to be put back into the one above
        // it. Three cars no longer fit heats of two seats, and the message must begin with the
        // class at fault.
        QTest::newRow("a class's meeting") << edited([](QJsonObject& root) {
            QJsonArray classes = root.value("classes").toArray();
            QJsonObject juniors = classes.at(1).toObject();
            QJsonObject meeting = juniors.value("meeting").toObject();
            meeting.insert("cars", 3);
            juniors.insert("meeting", meeting);
            classes.replace(1, juniors);
            root.insert("classes", classes);
        }) << QStringLiteral("Класс «Юниоры»: ");
        QTest::newRow("a heat missing from the running order") << edited([](QJsonObject& root) {
            QJsonArray running = root.value("running").toArray();
            // In the interleaved order the longer class finishes last, so the entry taken away is
            // the adults' heat 4.
            running.removeLast();
            root.insert("running", running);
        }) << QStringLiteral("Это не файл встречи Tarvelon: в порядке заездов нет заезда 4 класса «Взрослые».");
        QTest::newRow("a running heat that is no pair") << edited([](QJsonObject& root) {
            QJsonArray running = root.value("running").toArray();
            running.replace(0, QJsonArray{1});
            root.insert("running", running);
        }) << QStringLiteral("Это не файл встречи Tarvelon: в поле «running» заезд 1 должен быть парой чисел [класс, заезд].");
        QTest::newRow("a class without a name") << edited([](QJsonObject& root) {
            QJsonArray classes = root.value("classes").toArray();
            QJsonObject adults = classes.at(0).toObject();
            adults.remove("name");
            classes.replace(0, adults);
            root.insert("classes", classes);
        }) << QStringLiteral("Это не файл встречи Tarvelon: у класса 1 нет названия («name»).");
        QTest::newRow("a newer format") << edited([](QJsonObject& root) { root.insert("version", 5); })
                                        << QStringLiteral("Файл встречи записан более новой версией Tarvelon (формат 5)");
        QTest::newRow("broken JSON") << QByteArray("{\"format\": \"tarvelon-meeting\",\n\"classes\": [")
                                     << QStringLiteral("ошибка в записи JSON в строке 2.");
    }
    void brokenFilesSayWhatIsWrong()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const auto read = readClassedMeeting(bytes);
        QVERIFY(failureOf(read));
        QVERIFY2(failureOf(read)->message().contains(message), qPrintable(failureOf(read)->message()));
    }
};

QTEST_GUILESS_MAIN(ClassedMeetingFileTest)
#include "classedmeetingfile_test.moc"
