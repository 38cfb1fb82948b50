#include "base/meetingfile.h"
#include "engine/day/results.h"
#include "gui/resultswindow.h"
#include "tests/gui/formfixture.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <variant>

#include <sys/file.h>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

Meeting savedMeeting(const QString& path)
{
    Reading<Meeting> read = readMeetingFile(path);
    if (auto* failure = std::get_if<UiError>(&read))
        qFatal("%s", qPrintable(failure->message()));
    return std::get<Meeting>(read);
}

std::optional<HeatResult> resultOf(const Meeting& meeting, int heat)
{
    const auto i = static_cast<std::size_t>(heat - 1);
    return i < meeting.results.size() ? meeting.results[i] : std::nullopt;
}

HeatResult typed(const Meeting& meeting, int heat, const char* typing)
{
    return std::get<ParsedResult>(parseResult(typing, heatSeatsOf(meeting, heat))).result;
}

// Says yes to the results window's questions (a heat typed as the one before, say).
class YesToResults final : public ResultQuestion {
public:
    bool ask(QWidget*, const QString&) override { return true; }
};

} // namespace

// The window and the command line writing results into one meeting file:
// neither loses what the other wrote, and a clash is asked about.
class MeetingWritersTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowKeepsWhatTheCommandLineWrote();
    void theWindowWaitsForAFileAnotherProgramHolds();

private:
    // Stores `typing` as heat `heat` through the results window.
    static void enter(ResultsWindow& window, int heat, const QString& typing)
    {
        window.showHeat(heat);
        auto* line = child<QLineEdit>(window, "Typing");
        line->setText(typing);
        QTest::keyClick(line, Qt::Key_Return);
    }

    static int commandLine(const QStringList& arguments)
    {
        QProcess cli;
        cli.start(QStringLiteral(TARVELON_CLI), arguments);
        if (!cli.waitForFinished(60000))
            return -1;
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }
};

void MeetingWritersTest::theWindowKeepsWhatTheCommandLineWrote()
{
    YesToResults yes;
    FormFixture f([&](CommandServices& services) { services.results.question = &yes; });
    QVERIFY(f.run(8, 4));
    const QString path = f.path("день.tarvelon");
    f.meeting.meetingDialog.answer = path;
    QVERIFY(trigger(child<QAction>(*f.form, "results")));
    auto* window = child<ResultsWindow>(*f.form, "ResultsWindow");
    QVERIFY(window);
    const Meeting start = f.document.meeting();

    enter(*window, 1, "1 2 3 4");
    QVERIFY(resultOf(savedMeeting(path), 1));

    // At the finish line heat 2 goes in on the command line; the window,
    // behind, types heat 3: both results stay, in the file and in the window.
    QCOMPARE(commandLine({"--result", path, "--heat", "2", "4 3 2 1"}), 0);
    enter(*window, 3, "2 1 4 3");
    QVERIFY2(f.boxes.shown.isEmpty(), qPrintable(f.boxes.shown.value(0).text));
    Meeting onDisk = savedMeeting(path);
    QCOMPARE(resultOf(onDisk, 1), typed(start, 1, "1 2 3 4"));
    QCOMPARE(resultOf(onDisk, 2), typed(start, 2, "4 3 2 1"));
    QCOMPARE(resultOf(onDisk, 3), typed(start, 3, "2 1 4 3"));
    QVERIFY(f.document.meeting() == onDisk);

    // Both correct heat 2, differently: the window asks, and "Отмена" keeps the file's.
    QCOMPARE(commandLine({"--result", path, "--heat", "2", "3 4 1 2"}), 0);
    f.boxes.answer = MessageBoxes::Answer::Cancel;
    enter(*window, 2, "1 2 3 4");
    QCOMPARE(f.boxes.shown.size(), 1);
    QVERIFY2(f.boxes.shown[0].text.startsWith(QString::fromUtf8("Другая программа изменила результат заезда 2")),
             qPrintable(f.boxes.shown[0].text));
    QVERIFY(f.boxes.shown[0].text.contains(QString::fromUtf8("в файле «3 4 1 2», в окне «1 2 3 4»")));
    onDisk = savedMeeting(path);
    QCOMPARE(resultOf(onDisk, 2), typed(start, 2, "3 4 1 2"));
    QCOMPARE(resultOf(onDisk, 3), typed(start, 3, "2 1 4 3"));
    QVERIFY(f.document.meeting() == onDisk);

    // The same clash answered "OK": the window's result goes in.
    QCOMPARE(commandLine({"--result", path, "--heat", "2", "4 1 2 3"}), 0);
    f.boxes.answer = MessageBoxes::Answer::Ok;
    enter(*window, 2, "1 2 3 4");
    QCOMPARE(f.boxes.shown.size(), 2);
    QCOMPARE(resultOf(savedMeeting(path), 2), typed(start, 2, "1 2 3 4"));
    QVERIFY(f.document.meeting() == savedMeeting(path));
    QVERIFY(!f.form->isWindowModified());
}

// The window takes the lock the command line takes: while another program
// holds the file (flock -x), the window's result is not written, and it says why.
void MeetingWritersTest::theWindowWaitsForAFileAnotherProgramHolds()
{
    YesToResults yes;
    FormFixture f([&](CommandServices& services) { services.results.question = &yes; });
    QVERIFY(f.run(8, 4));
    const QString path = f.path("день.tarvelon");
    f.meeting.meetingDialog.answer = path;
    QVERIFY(trigger(child<QAction>(*f.form, "results")));
    auto* window = child<ResultsWindow>(*f.form, "ResultsWindow");
    enter(*window, 1, "1 2 3 4");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    QCOMPARE(flock(file.handle(), LOCK_EX), 0);
    const Meeting engineBefore = f.document.meeting();

    enter(*window, 2, "4 3 2 1");
    QCOMPARE(f.boxes.shown.size(), 1);
    QVERIFY2(f.boxes.shown[0].text.contains(QString::fromUtf8("занят другой программой")),
             qPrintable(f.boxes.shown[0].text));
    file.seek(0);
    QCOMPARE(file.readAll(), before);
    QVERIFY(f.document.meeting() == engineBefore);

    // Let go, the same typing is stored.
    file.close();
    enter(*window, 2, "4 3 2 1");
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(resultOf(savedMeeting(path), 2), typed(engineBefore, 2, "4 3 2 1"));
}

QTEST_MAIN(MeetingWritersTest)
#include "meetingwriters_test.moc"
