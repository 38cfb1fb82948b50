/*
 * Tests the board for spectators at three levels: the page that layoutBoard computes from a
 * BoardView, the BoardWindow that paints it, and the network server that gives the same state to
 * browsers. Layout tests build a Meeting by hand, turn it into a view with boardViewOf and measure
 * the resulting texts. The others drive a real main window through FormFixture, trigger its
 * actions and compare the board's page and the server's JSON with the document. The server runs on
 * the test's own thread, so waiting for an answer has to keep the event loop going.
 */
#include "base/meetingfile.h"
#include "base/participantnames.h"
#include "board/boardserver.h"
#include "engine/day/boardview.h"
#include "gui/boardcommands.h"
#include "gui/boardlayout.h"
#include "gui/meetingdocument.h"
#include "gui/boardwindow.h"
#include "gui/resultswindow.h"
#include "tests/gui/formfixture.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace tarvelon;
using namespace tarvelon::testing;

namespace {

// Forty cars, eighty participants with long names, results of the first heat.
Meeting fortyCars()
{
    Meeting m;
    m.peoples = 80;
    m.cars = 40;
    m.title = "Пинвуд-дерби клуба «Юный техник», весенний этап";
    for (int h = 0; h < 4; ++h) {
        std::vector<std::int32_t> heat;
        // Odd heats seat 1 to 40 and even heats 41 to 80, shifted by seven cars from one heat to
        // the next. Heat 2 starts with 40 + 7 + 1 = 48 in car 1 and has 54 in car 7; the tests
        // look for both numbers.
        for (int c = 0; c < 40; ++c)
            heat.push_back((h % 2) * 40 + (c + h * 7) % 40 + 1);
        m.heats.push_back(heat);
    }
    // Every ninth participant, such as 54, gets a name too long for a cell of the forty-car board.
    for (int p = 1; p <= 80; ++p)
        m.names.push_back(p % 9 == 0 ? "Константинопольский Александр" : "Иванов Петр " + std::to_string(p));
    std::string order;
    for (int c = 1; c <= 40; ++c)
        order += std::to_string(c) + " ";
    const auto parsed = parseResult(order, heatSeatsOf(m, 1));
    // With one heat stored out of four, the board has a last result, a heat racing now (2) and
    // heats still to come. std::get throws if the text was not accepted, so a bad fixture cannot
    // go unnoticed.
    storeResult(m, 1, std::get<ParsedResult>(parsed).result);
    return m;
}

QStringList textsOf(const BoardPage& page)
{
    // Collects the texts as painted, which may be cut short; the whole wording is in fullText.
    QStringList texts;
    for (const BoardText& t : page.texts)
        texts << t.text;
    return texts;
}

// Twenty-four participants with ordinary full names in six cars, the first heat raced.
Meeting clubDay()
{
    static const char* const names[] = {
        "Степанова Екатерина", "Александрова Екатерина", "Иванов Петр", "Кузнецова Анастасия",
        "Смирнов Алексей", "Попова Виктория", "Васильев Константин", "Соколова Александра",
        "Михайлов Владислав", "Новикова Елизавета", "Федоров Святослав", "Морозова Валентина",
        "Волков Станислав", "Алексеева Маргарита", "Лебедев Владимир", "Семенова Кристина",
        "Егоров Вячеслав", "Павлова Ксения", "Козлов Дмитрий", "Николаева Людмила",
        "Орлов Ярослав", "Андреева Евгения", "Макаров Григорий", "Захарова Антонина"};
    Meeting m;
    m.peoples = 24;
    m.cars = 6;
    for (int h = 0; h < 4; ++h) {
        std::vector<std::int32_t> heat;
        // Heat 1 seats 1 to 6 and heat 4 seats 19 to 24, so the 24 participants each drive once.
        for (int c = 0; c < 6; ++c)
            heat.push_back(h * 6 + c + 1);
        m.heats.push_back(heat);
    }
    for (const char* name : names)
        m.names.push_back(name);
    storeResult(m, 1, std::get<ParsedResult>(parseResult("3 1 6 2 5 4", heatSeatsOf(m, 1))).result);
    return m;
}

} // namespace

// The board by the track: readable at a TV's sizes with forty cars, and
// following the meeting the main window holds through every command.
class BoardWindowTest : public QObject {
    Q_OBJECT
private slots:
    void fortyCarsFitTheScreen_data();
    void fortyCarsFitTheScreen();
    void theStandingsPageThroughLongTables();
    void aCorrectedResultSaysSoInItsHeading();
    void theBoardFollowsResultsAndTheOperator();
    void keysToggleFullScreenAndClosingLeavesTheMainWindow();
    void heatsRunOnTheBoardAreReplacedOnlyWhenAgreed();
    void aStoredResultReachesTheTitleTheBoardsAndTheFileThroughTheDocument();
    void theBoardGoesOnTheNetworkAndFollowsTheMeeting();
    void aTakenPortLeavesTheBoardOffUntilAnotherIsChosen();
    void theNetworkWindowOffersEveryAddressAndChecksThem();
    void screenReadersReadEveryTextOfTheBoard();
    void ordinaryNamesStandWholeInTheStandings_data();
    void ordinaryNamesStandWholeInTheStandings();
};

// Qt Test runs fortyCarsFitTheScreen once for each row here, pairing the two by the _data suffix.
// The last column is the pixel size from which a text counts as large; it grows with the screen,
// 18 to 27 and 16 to 24 being the same factor of 1.5 as 720 to 1080 lines.
void BoardWindowTest::fortyCarsFitTheScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("smallestNowType");
    QTest::newRow("720p now") << QSize(1280, 720) << int(BoardMode::Now) << 18;
    QTest::newRow("1080p now") << QSize(1920, 1080) << int(BoardMode::Now) << 27;
    QTest::newRow("720p result") << QSize(1280, 720) << int(BoardMode::Result) << 16;
    QTest::newRow("1080p result") << QSize(1920, 1080) << int(BoardMode::Result) << 24;
    QTest::newRow("720p standings") << QSize(1280, 720) << int(BoardMode::Standings) << 18;
}

void BoardWindowTest::fortyCarsFitTheScreen()
{
    QFETCH(QSize, size);
    QFETCH(int, mode);
    QFETCH(int, smallestNowType);
    const BoardView view = boardViewOf(fortyCars(), 0);
    QFont font;
    const BoardPage page = layoutBoard(view, QSizeF(size), BoardMode(mode), 0, font);
    const QRectF window(QPointF(0, 0), QSizeF(size));
    QSet<QString> cars;
    int largeTexts = 0;
    for (const BoardText& t : page.texts) {
        QVERIFY2(window.contains(t.rect), qPrintable(t.text));
        // Measured with the size and weight the page asks for, since bold text is wider than
        // regular text of the same size.
        QFont f = font;
        f.setPixelSize(t.pixelSize);
        f.setBold(t.bold);
        QVERIFY2(QFontMetricsF(f).horizontalAdvance(t.text) <= t.rect.width(), qPrintable(t.text));
        // The line height may exceed the cell by a quarter: a cell 20 pixels high takes a font of
        // up to 25. The width above has no such allowance.
        QVERIFY2(QFontMetricsF(f).height() <= t.rect.height() * 1.25, qPrintable(t.text));
        if (t.pixelSize >= smallestNowType) {
            ++largeTexts;
            // A set, so forty entries mean forty different car labels and not one label repeated.
            if (t.role == BoardText::Role::Car)
                cars.insert(t.text);
        }
    }
    const QStringList texts = textsOf(page);
    if (BoardMode(mode) == BoardMode::Now) {
        // Every car of the heat racing now in large type, names not cut short.
        QCOMPARE(cars.size(), 40);
        QVERIFY(texts.contains(QString::fromUtf8("Сейчас едут: заезд 2")));
        QVERIFY(texts.contains(QString::fromUtf8("48 Иванов Петр 48")));
        // A name too long for its cell is cut, not drawn over the next one.
        const QStringList cut = texts.filter(QString::fromUtf8("54 Константиноп"));
        // The search text stops before the end of the name, so it matches whether or not the name
        // was cut; the ellipsis below shows that it was.
        QCOMPARE(cut.size(), 1);
        QVERIFY2(cut[0].endsWith(QString::fromUtf8("…")), qPrintable(cut[0]));
        QVERIFY(texts.contains(QString::fromUtf8("Готовится: заезд 3")));
        // Eighty is two large texts for each of the forty cars.
        QVERIFY(largeTexts >= 80);
    } else if (BoardMode(mode) == BoardMode::Result) {
        QVERIFY(texts.contains(QString::fromUtf8("Результат заезда 1")));
        QVERIFY(texts.contains(QString::fromUtf8("+40")));
        QVERIFY(largeTexts >= 80);
    } else {
        // Page index 0 is shown to people as page 1.
        QVERIFY(texts.contains(QString::fromUtf8("Положение (1 из %1)").arg(page.standingsPages)));
        QVERIFY(largeTexts >= 40);
    }
    // The number of standings pages is filled in whichever mode was laid out, and eighty
    // participants need more than one.
    QVERIFY(page.standingsPages >= 2);
}

void BoardWindowTest::aCorrectedResultSaysSoInItsHeading()
{
    Meeting m = clubDay();
    const QSizeF size(1280, 720);
    // contains on a string list compares whole entries, so this heading would not match one with
    // the correction note behind it.
    QVERIFY(textsOf(layoutBoard(boardViewOf(m, 0), size, BoardMode::Result, 0, QFont()))
                .contains(QString::fromUtf8("Результат заезда 1")));
    const auto parsed = parseResult("1 3 6 2 5 4", heatSeatsOf(m, 1));
    // Replaces the stored order 3 1 6 2 5 4 by one with the first two cars swapped. A returned
    // value means a failure, hence the negation; the time is passed in, so the test does not
    // depend on the clock.
    QVERIFY(!recordResult(m, 1, std::get<ParsedResult>(parsed).result, "2026-12-18 10:00:00"));
    QVERIFY(textsOf(layoutBoard(boardViewOf(m, 0), size, BoardMode::Result, 0, QFont()))
                .contains(QString::fromUtf8("Результат заезда 1 — исправлено")));
}

void BoardWindowTest::theStandingsPageThroughLongTables()
{
    const BoardView view = boardViewOf(fortyCars(), 0);
    const QSizeF size(1280, 720);
    // Any page reports the total, so the first one is laid out just to learn how many there are.
    const int pages = layoutBoard(view, size, BoardMode::Standings, 0, QFont()).standingsPages;
    QSet<int> ranked;
    for (int page = 0; page < pages; ++page) {
        for (const BoardText& t : layoutBoard(view, size, BoardMode::Standings, page, QFont()).texts) {
            // A driver's text begins with the number: "48 Иванов Петр 48" gives 48. A text without
            // one would give 0 and spoil the count of 80.
            if (t.role == BoardText::Role::Driver)
                ranked.insert(t.text.section(u' ', 0, 0).toInt());
        }
    }
    // Every participant shows on some page, and the page wraps round.
    QCOMPARE(ranked.size(), 80);
    // An index one past the last page shows the first page again.
    QCOMPARE(textsOf(layoutBoard(view, size, BoardMode::Standings, pages, QFont())),
             textsOf(layoutBoard(view, size, BoardMode::Standings, 0, QFont())));

    // A field this big takes turns: the heats, each standings page, the heats again.
    BoardWindow board;
    board.resize(1280, 720);
    board.showView(view);
    // The first value is how long a new result stays on the board, the second how long a turn
    // lasts. Here turns are short, so the whole cycle passes within the waiting time of the
    // checks.
    board.setTimings(1000000, 20);
    // Read before any event is processed, so no timer can have moved the board on yet.
    QCOMPARE(board.mode(), BoardMode::Now);
    QTRY_COMPARE(board.mode(), BoardMode::Standings);
    QTRY_COMPARE(board.standingsPage(), pages - 1);
    QTRY_COMPARE(board.mode(), BoardMode::Now);
}

void BoardWindowTest::theBoardFollowsResultsAndTheOperator()
{
    FormFixture f;
    QVERIFY(f.run(8, 4));
    QStringList names;
    for (const char* name : {"Аня", "Борис", "Вера", "Глеб", "Дина", "Егор", "Жанна", "Зоя"})
        names << QString::fromUtf8(name);
    f.document.setNames(ParticipantNames(names));
    QVERIFY(trigger(child<QAction>(*f.form, "showBoard")));
    auto* board = f.form->board().boardWindow();
    QVERIFY(board && board->isVisible());
    // The reverse of the paging test: a result gives way quickly, while turns are so long that the
    // standings do not come up in between.
    board->setTimings(50, 1000000);
    const Meeting meeting = f.document.meeting();
    // Participants are numbered from 1 and the names are stored from index 0, hence the -1.
    const QString firstDriver = boardDriverText(meeting.heats[0][0], meeting.names[meeting.heats[0][0] - 1]);
    QStringList shown = textsOf(board->page());
    QVERIFY(shown.contains(QString::fromUtf8("Сейчас едут: заезд 1")));
    QVERIFY2(shown.contains(firstDriver), qPrintable(shown.join('|')));
    // With four cars there is room to announce two coming heats; the forty-car page announces one.
    QVERIFY(shown.contains(QString::fromUtf8("Готовятся: заезды 2 и 3")));

    // A result typed in the results window: shown at once, then the next heat.
    f.meeting.meetingDialog.answer = f.path("день");
    QVERIFY(trigger(child<QAction>(*f.form, "results")));
    auto* typing = child<QLineEdit>(*f.form, "Typing");
    typing->setText("3 1 4 2");
    QTest::keyClick(typing, Qt::Key_Return);
    // The result stays for a moment only, so both it and the return to the heats are waited for
    // with the event loop running.
    QTRY_VERIFY(textsOf(board->page()).contains(QString::fromUtf8("Результат заезда 1")));
    QTRY_COMPARE(board->mode(), BoardMode::Now);
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 2")));

    // "Следующий заезд" for results entered later moves the board only.
    QVERIFY(trigger(child<QAction>(*f.form, "nextHeat")));
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 3")));
    // The board's cursor went ahead of the document: one heat is still all that has a result, and
    // nothing needs saving.
    QCOMPARE(f.document.meeting().racedHeats, 1);
    QVERIFY(!f.form->isWindowModified());
    QVERIFY(trigger(child<QAction>(*f.form, "previousHeat")));
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 2")));
    // It never goes back past the raced heats.
    QVERIFY(trigger(child<QAction>(*f.form, "previousHeat")));
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 2")));

    // A new meeting starts the board afresh.
    QVERIFY(trigger(child<QAction>(*f.form, "nextHeat")));
    QVERIFY(f.run(10, 5));
    QTRY_VERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 1")));
    QCOMPARE(f.form->board().cursor(), 0);
}

void BoardWindowTest::keysToggleFullScreenAndClosingLeavesTheMainWindow()
{
    FormFixture f;
    QVERIFY(f.run(8, 4));
    QVERIFY(trigger(child<QAction>(*f.form, "showBoard")));
    auto* board = f.form->board().boardWindow();
    QVERIFY(board->isFullScreen());
    // Escape only leaves full screen, while F11 switches it both ways.
    QTest::keyClick(board, Qt::Key_Escape);
    QVERIFY(!board->isFullScreen());
    QTest::keyClick(board, Qt::Key_F11);
    QVERIFY(board->isFullScreen());
    QTest::keyClick(board, Qt::Key_F11);
    QVERIFY(!board->isFullScreen());
    // Closing hides the window without destroying it: the same pointer is used below and shows the
    // board again.
    board->close();
    QVERIFY(!board->isVisible());
    QVERIFY(f.form->isVisible());
    // Opened again, it shows the meeting as it is.
    QVERIFY(trigger(child<QAction>(*f.form, "showBoard")));
    QVERIFY(board->isVisible());
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 1")));
}

namespace {

// The body of a GET to the board at `port`; empty when nothing answers. The
// server runs on this thread: the events go on while the answer comes.
QByteArray fetch(quint16 port, const char* path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Settled means connected or failed. A refused connection ends the wait at once instead of
    // using up the five seconds.
    const auto settled = [&] { return socket.state() != QAbstractSocket::ConnectingState
                                   && socket.state() != QAbstractSocket::HostLookupState; };
    if (!QTest::qWaitFor(settled, 5000) || socket.state() != QAbstractSocket::ConnectedState)
        return {};
    socket.write(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // Called again and again by qWaitFor, so it appends what has arrived since the last call and
    // then decides whether the answer is whole.
    const auto complete = [&] {
        answer += socket.readAll();
        const qsizetype end = answer.indexOf("\r\n\r\n");
        // Until the blank line after the headers has come, the length is unknown and only a closed
        // connection ends the wait.
        if (end < 0)
            return socket.state() == QAbstractSocket::UnconnectedState;
        const QRegularExpressionMatch length =
            QRegularExpression(QStringLiteral("(?i)content-length:\\s*(\\d+)")).match(QString::fromLatin1(answer.left(end)));
        // `end` is where the blank line starts and 4 is its length. With 100 bytes of headers and
        // a Content-Length of 50, the answer is whole at 154 bytes. Without that header the
        // closing of the connection decides.
        return socket.state() == QAbstractSocket::UnconnectedState
               || (length.hasMatch() && answer.size() - end - 4 >= length.captured(1).toLongLong());
    };
    if (!QTest::qWaitFor(complete, 5000))
        return {};
    // The status line is not examined; whatever follows the headers counts as the body.
    const qsizetype body = answer.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : answer.mid(body + 4);
}

// {"now":{"heat":3}} gives 3. An empty answer, broken JSON or a missing key gives 0, which is no
// heat's number, so a failed fetch cannot pass for a real heat.
int nowHeatOf(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object().value("now").toObject().value("heat").toInt();
}

} // namespace

void BoardWindowTest::theBoardGoesOnTheNetworkAndFollowsTheMeeting()
{
    // Any free port will do here, so the test does not depend on one fixed port being unused; the
    // actual number is read from the server afterwards.
    FormFixture f([](CommandServices& services) { services.board.anyFreePort = true; });
    QVERIFY(f.run(8, 4));
    auto* network = child<QAction>(*f.form, "boardOnNetwork");
    QVERIFY(!f.form->board().server().isRunning());
    QVERIFY(trigger(network));
    // value(0) gives a default entry when the list is empty, so the message can be built even when
    // there is no box.
    QVERIFY2(f.boxes.shown.isEmpty(), qPrintable(f.boxes.shown.value(0).text));
    QVERIFY(network->isChecked());
    const quint16 port = f.form->board().server().port();
    QVERIFY(port != 0);
    // Where to point a phone: the address and its QR code.
    QDialog* where = f.form->board().addressDialog();
    QVERIFY(where && where->isVisible());
    // The colon and slash around the number keep a port from matching as part of a longer one.
    QVERIFY(child<QLabel>(*where, "boardAddresses")->text().contains(QStringLiteral(":%1/").arg(port)));
    QVERIFY(!child<QLabel>(*where, "boardQrCode")->pixmap().isNull());
    QVERIFY(child<QLabel>(*where, "boardTvAddress")->text().endsWith(QStringLiteral(":%1/tv").arg(port)));
    // A screen reader reads the address itself, not only that there is one.
    const QString spoken = QAccessible::queryAccessibleInterface(child<QLabel>(*where, "boardAddresses"))
                               ->text(QAccessible::Name);
    QVERIFY2(spoken.startsWith(QString::fromUtf8("Адрес табло: http://")), qPrintable(spoken));
    QVERIFY2(spoken.contains(QStringLiteral(":%1/").arg(port)), qPrintable(spoken));
    QVERIFY(QAccessible::queryAccessibleInterface(child<QLabel>(*where, "boardQrCode"))
                ->text(QAccessible::Description)
                .contains(QStringLiteral(":%1/").arg(port)));
    QCOMPARE(nowHeatOf(fetch(port, "/api/board")), 1);

    // A result stored in the window reaches the browsers; the board moved on by hand too.
    f.meeting.meetingDialog.answer = f.path("день");
    QVERIFY(trigger(child<QAction>(*f.form, "results")));
    auto* typing = child<QLineEdit>(*f.form, "Typing");
    typing->setText("3 1 4 2");
    QTest::keyClick(typing, Qt::Key_Return);
    // Each attempt fetches the page again until the stored result of heat 1 has moved the browsers
    // to heat 2.
    QTRY_COMPARE(nowHeatOf(fetch(port, "/api/board")), 2);
    QVERIFY(trigger(child<QAction>(*f.form, "nextHeat")));
    QCOMPARE(nowHeatOf(fetch(port, "/api/board")), 3);

    // Switched off, nothing listens.
    QVERIFY(trigger(network));
    QVERIFY(!network->isChecked());
    QVERIFY(!f.form->board().server().isRunning());
    // With the port closed the connection is refused, and fetch returns an empty body.
    QVERIFY(fetch(port, "/api/board").isEmpty());
}

// A day run from the board alone: seven heats moved on with "Следующий
// заезд", no result typed. One Enter in «Участников» asks before the meeting
// goes, and Cancel leaves the meeting, the title and both boards as they were.
void BoardWindowTest::heatsRunOnTheBoardAreReplacedOnlyWhenAgreed()
{
    FormFixture f([](CommandServices& services) { services.board.anyFreePort = true; });
    QVERIFY(f.run(16, 4));
    QVERIFY(trigger(child<QAction>(*f.form, "showBoard")));
    QVERIFY(trigger(child<QAction>(*f.form, "boardOnNetwork")));
    const quint16 port = f.form->board().server().port();
    auto* board = f.form->board().boardWindow();
    // Starting from heat 1, seven moves lead to heat 8; the document gets no result from them.
    for (int heat = 1; heat <= 7; ++heat)
        QVERIFY(trigger(child<QAction>(*f.form, "nextHeat")));
    const QString nowRacing = QString::fromUtf8("Сейчас едут: заезд 8");
    QVERIFY(textsOf(board->page()).contains(nowRacing));
    QCOMPARE(nowHeatOf(fetch(port, "/api/board")), 8);
    // A copy taken before the question, so that the meeting can be compared as a whole after
    // Cancel.
    const Meeting day = f.document.meeting();
    const QString title = f.form->windowTitle();
    // Emptied so that the counts below start from the first question of this test.
    f.boxes.shown.clear();

    // The answer has to be in place before Enter, since the question is answered as soon as it is
    // asked.
    f.boxes.answer = MessageBoxes::Answer::Cancel;
    QTest::mouseClick(f.ui.Peoples, Qt::LeftButton);
    QTest::keyClick(f.ui.Peoples, Qt::Key_Return);
    QVERIFY(waitUntilIdle(*f.form, f.ui));
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown[0].text, QString::fromUtf8("Во встрече проведено 7 заездов, результаты не записаны. "
                                                      "Начать новую встречу?"));
    // Cancel is the default button, so a second careless Enter does not throw the day away.
    QCOMPARE(f.boxes.shown[0].buttons, MessageBoxes::Buttons::OkCancelDefaultCancel);
    QVERIFY(f.document.meeting() == day);
    QCOMPARE(f.form->windowTitle(), title);
    QVERIFY(textsOf(board->page()).contains(nowRacing));
    QCOMPARE(nowHeatOf(fetch(port, "/api/board")), 8);

    // Agreed: the new meeting, both boards from its first heat.
    f.boxes.answer = MessageBoxes::Answer::Ok;
    f.ui.Peoples->setText(QStringLiteral("12"));
    QTest::keyClick(f.ui.Peoples, Qt::Key_Return);
    QVERIFY(waitUntilIdle(*f.form, f.ui));
    // The list was not cleared in between, so two means exactly one further question.
    QCOMPARE(f.boxes.shown.size(), 2);
    QCOMPARE(f.document.meeting().peoples, 12);
    QCOMPARE(f.form->board().cursor(), 0);
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 1")));
    QCOMPARE(nowHeatOf(fetch(port, "/api/board")), 1);
}

// No command tells anyone of a change: a result stored in the document alone
// reaches the title's "*", the TV board and the phones, and the next save.
void BoardWindowTest::aStoredResultReachesTheTitleTheBoardsAndTheFileThroughTheDocument()
{
    FormFixture f([](CommandServices& services) { services.board.anyFreePort = true; });
    QVERIFY(f.run(8, 4));
    f.meeting.meetingDialog.answer = f.path("день");
    QVERIFY(trigger(child<QAction>(*f.form, "saveMeeting")));
    // Saved first, so the mark that appears later can come from the stored result alone.
    QVERIFY(!f.form->isWindowModified());
    QVERIFY(trigger(child<QAction>(*f.form, "showBoard")));
    QVERIFY(trigger(child<QAction>(*f.form, "boardOnNetwork")));
    const quint16 port = f.form->board().server().port();
    auto* board = f.form->board().boardWindow();
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 1")));
    std::vector<MeetingDocument::Changes> told;
    // The board serves as the connection's context object: the connection ends with it.
    connect(&f.document, &MeetingDocument::changed, board, [&](MeetingDocument::Changes what) { told.push_back(what); });

    const HeatResult result =
        std::get<ParsedResult>(parseResult("3 1 4 2", heatSeatsOf(f.document.meeting(), 1))).result;
    QVERIFY(!f.document.storeResult(1, result));
    // One stored result gives one notice, already delivered when storeResult returns, which is why
    // the checks below do not wait.
    QCOMPARE(told.size(), std::size_t{1});
    QVERIFY(told[0].testFlag(MeetingDocument::Change::Results));
    QVERIFY(f.form->isWindowModified());
    // [*] is Qt's placeholder for the unsaved mark. windowTitle returns it as written whether or
    // not the mark shows, so isWindowModified has to be checked separately.
    QCOMPARE(f.form->windowTitle(), QString::fromUtf8("день.tarvelon[*] — Tarvelon"));
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Результат заезда 1")));
    // The window still shows the result of heat 1 while the browsers' data already names heat 2 as
    // the one racing.
    QCOMPARE(nowHeatOf(fetch(port, "/api/board")), 2);

    QVERIFY(trigger(child<QAction>(*f.form, "saveMeeting")));
    QVERIFY(!f.form->isWindowModified());
    Reading<Meeting> saved = readMeetingFile(f.path("день.tarvelon"));
    QVERIFY(std::holds_alternative<Meeting>(saved));
    // Results are stored from index 0, so heat 1 is at 0; at() throws if the file held no result.
    QVERIFY(std::get<Meeting>(saved).results.at(0) == result);
}

void BoardWindowTest::aTakenPortLeavesTheBoardOffUntilAnotherIsChosen()
{
    QTcpServer other;
    // Listening without a port number lets the system choose a free one, which then stays occupied
    // while `other` is open.
    QVERIFY(other.listen(QHostAddress::Any));
    const quint16 taken = other.serverPort();
    FormFixture f;
    {
        // The block destroys the settings object, which writes the port to the file before the
        // board is switched on and needs it.
        QSettings settings(f.path("settings.ini"), QSettings::IniFormat);
        settings.setValue("board/port", taken);
    }
    QVERIFY(f.run(8, 4));
    auto* network = child<QAction>(*f.form, "boardOnNetwork");
    QVERIFY(trigger(network));
    // One message that names the port, and the action goes back to unchecked although it was the
    // user who switched it on.
    QCOMPARE(f.boxes.shown.size(), 1);
    QVERIFY2(f.boxes.shown[0].text.contains(QString::number(taken)), qPrintable(f.boxes.shown[0].text));
    QVERIFY(!network->isChecked());
    QVERIFY(!f.form->board().server().isRunning());

    // The window offers the port to change; the one chosen is remembered.
    QDialog* where = f.form->board().addressDialog();
    QVERIFY(where && where->isVisible());
    auto* port = child<QSpinBox>(*where, "boardPort");
    QCOMPARE(port->value(), int(taken));
    other.close();
    QTcpServer probe;
    // Finds a port that is free at this moment. It has to be closed again before the board can
    // listen on it.
    QVERIFY(probe.listen(QHostAddress::Any));
    const quint16 free = probe.serverPort();
    probe.close();
    port->setValue(free);
    QTest::mouseClick(child<QPushButton>(*where, "applyBoardPort"), Qt::LeftButton);
    // Still the one message from the first attempt: applying the new port started the server
    // without another.
    QCOMPARE(f.boxes.shown.size(), 1);
    QVERIFY(f.form->board().server().isRunning());
    QCOMPARE(f.form->board().server().port(), free);
    QVERIFY(network->isChecked());
    // Read through a new settings object, so the value comes from the settings and not from the
    // spin box.
    QCOMPARE(QSettings(f.path("settings.ini"), QSettings::IniFormat).value("board/port").toInt(), int(free));
}

// The addresses come from the test, never the machine, and all are loopback:
// the board listens on IPv4 only, so ::1 stands for an address phones cannot reach.
void BoardWindowTest::theNetworkWindowOffersEveryAddressAndChecksThem()
{
    struct Case {
        // `given` is in the order the machine would report and `verdicts` in the order the window
        // shows. In the first case the wireless address is given second but comes first, ahead of
        // the loopback one. %1 stands for the port, known only once the server runs.
        const char* name;
        std::vector<NetworkAddress> given;
        QStringList verdicts; // "URL (interface) — ..." in the window's order
        bool advised;
    };
    const std::vector<Case> cases{
        {"only this computer answers",
         {{"127.0.0.1", "lo", InterfaceKind::Loopback}, {"::1", "wlan0", InterfaceKind::Wireless}},
         {"http://[::1]:%1/ (wlan0) — не отвечает", "http://127.0.0.1:%1/ (lo) — отвечает"},
         true},
        {"a phone's address answers", {{"127.0.0.1", "wlan0", InterfaceKind::Wireless}},
         {"http://127.0.0.1:%1/ (wlan0) — отвечает"}, false},
    };
    for (const Case& c : cases) {
        FormFixture f([&c](CommandServices& services) {
            services.board.anyFreePort = true;
            // Holds a reference to the case, which outlives the fixture because the fixture is
            // rebuilt in every round of the loop.
            services.board.addresses = [&c] { return c.given; };
        });
        QVERIFY(f.run(8, 4));
        QVERIFY(trigger(child<QAction>(*f.form, "boardOnNetwork")));
        const QString port = QString::number(f.form->board().server().port());
        QDialog* where = f.form->board().addressDialog();
        QVERIFY(where && where->isVisible());
        QStringList urls;
        for (const QString& verdict : c.verdicts)
            urls.append(verdict.arg(port).section(u' ', 0, 0));

        // Every address is listed and offered for the QR code, the likeliest shown first.
        auto* choice = child<QComboBox>(*where, "boardQrChoice");
        QCOMPARE(choice->count(), int(urls.size()));
        for (const QString& url : urls)
            QVERIFY2(child<QLabel>(*where, "boardAddresses")->text().contains(url), c.name);
        auto* qr = child<QLabel>(*where, "boardQrCode");
        auto* holds = child<QLabel>(*where, "boardQrHolds");
        // Runs backwards because the first entry is already chosen: with two addresses, going to 1
        // and then to 0 changes the choice both times.
        for (int i = int(urls.size()) - 1; i >= 0; --i) {
            choice->setCurrentIndex(i);
            QCOMPARE(holds->text(), QString::fromUtf8("В QR-коде: ") + urls[i]);
            QCOMPARE(QAccessible::queryAccessibleInterface(qr)->text(QAccessible::Description), urls[i]);
            // The URL already ends in a slash, so "tv" is added to it directly.
            QCOMPARE(child<QLabel>(*where, "boardTvAddress")->text().section(u' ', -1), urls[i] + "tv");
        }

        auto* check = child<QPushButton>(*where, "checkBoardAddresses");
        auto* verdict = child<QLabel>(*where, "boardCheckResult");
        QTest::mouseClick(check, Qt::LeftButton);
        // The button is disabled while the addresses are being tried, and its return is the sign
        // that the check is over. An address that does not answer may take a while, hence the
        // longer limit.
        QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), 20000);
        const QStringList said = verdict->text().split(u'\n');
        for (int i = 0; i < c.verdicts.size(); ++i)
            QCOMPARE(said.value(i), c.verdicts[i].arg(port));
        // The advice appears exactly when no phone could reach the board: in the first case just
        // the loopback interface answers, in the second a wireless one does.
        QCOMPARE(verdict->text().contains(QString::fromUtf8("гостевая сеть")), c.advised);
        QCOMPARE(verdict->text().contains(QString::fromUtf8("точку доступа")), c.advised);
        QCOMPARE(QAccessible::queryAccessibleInterface(verdict)->text(QAccessible::Name), verdict->text());
    }
}

// Every text the board paints is a child a screen reader can read, in full
// where the screen cuts it, and the children follow what the board shows.
void BoardWindowTest::screenReadersReadEveryTextOfTheBoard()
{
    const Meeting meeting = fortyCars();
    BoardWindow board;
    board.resize(1280, 720);
    board.showView(boardViewOf(meeting, 0));
    board.show();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&board);
    QVERIFY(read);
    // Walks the accessible children and returns their names. A child that breaks a rule yields a
    // single text describing it, so the comparisons that follow fail.
    const auto spokenTexts = [&] {
        QStringList texts;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface* text = read->child(i);
            // Parent and index have to lead back to the same child, as screen readers move in both
            // directions.
            if (!text || text->parent() != read || read->indexOfChild(text) != i)
                return QStringList{QStringLiteral("<child %1 is not the board's>").arg(i)};
            // Accessible rectangles are in screen coordinates, so the board's own rectangle is
            // moved there before the comparison.
            if (!QRect(board.mapToGlobal(QPoint(0, 0)), board.size()).contains(text->rect()))
                return QStringList{QStringLiteral("<child %1 outside the board>").arg(i)};
            texts << text->text(QAccessible::Name);
        }
        return texts;
    };
    const BoardPage page = board.page();
    QStringList texts = spokenTexts();
    QCOMPARE(texts.size(), static_cast<qsizetype>(page.texts.size()));
    QVERIFY(texts.contains(QString::fromUtf8("Сейчас едут: заезд 2")));
    QVERIFY(texts.contains(QString::fromUtf8("машина 1")));
    QVERIFY(texts.contains(QString::fromUtf8("48 Иванов Петр 48")));
    // Cut on the screen, whole for the ear.
    QVERIFY(!textsOf(page).contains(QString::fromUtf8("54 Константинопольский Александр")));
    QVERIFY(texts.contains(QString::fromUtf8("54 Константинопольский Александр")));
    QCOMPARE(read->child(0)->role(), QAccessible::StaticText);
    // Finding a child by position: the centre of child 1, in screen coordinates, has to lead to
    // child 1.
    QVERIFY(read->childAt(read->child(1)->rect().center().x(), read->child(1)->rect().center().y()) == read->child(1));

    // A new result takes the stage: the children read it.
    Meeting next = meeting;
    std::string order;
    // The numbers are cars, not participants: heat 2 seats 41 to 80, and 40 down to 1 is still a
    // complete order for it.
    for (int c = 40; c >= 1; --c)
        order += std::to_string(c) + " ";
    storeResult(next, 2, std::get<ParsedResult>(parseResult(order, heatSeatsOf(next, 2))).result);
    board.showView(boardViewOf(next, 0));
    // Checked without waiting: showView itself switches to a result it has not shown before.
    QCOMPARE(board.mode(), BoardMode::Result);
    // Read through the interface obtained at the start, so the children have to change under a
    // reader that is already attached.
    texts = spokenTexts();
    QCOMPARE(texts.size(), static_cast<qsizetype>(board.page().texts.size()));
    QVERIFY(texts.contains(QString::fromUtf8("Результат заезда 2")));
    QVERIFY(!texts.contains(QString::fromUtf8("Сейчас едут: заезд 2")));
}

// Includes a 4:3 screen, the narrowest of the three, where heats and standings compete hardest for
// the width.
void BoardWindowTest::ordinaryNamesStandWholeInTheStandings_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("720p") << QSize(1280, 720);
    QTest::newRow("1080p") << QSize(1920, 1080);
    QTest::newRow("4:3 projector") << QSize(1024, 768);
}

// Beside the heats, the standings take the room their names need: no
// ordinary name is cut while the screen has space, and every text fits.
void BoardWindowTest::ordinaryNamesStandWholeInTheStandings()
{
    QFETCH(QSize, size);
    const BoardView view = boardViewOf(clubDay(), 0);
    QFont font;
    const BoardPage page = layoutBoard(view, QSizeF(size), BoardMode::Now, 0, font);
    const QRectF window(QPointF(0, 0), QSizeF(size));
    int names = 0;
    // The standings stand right of the heats, from their heading on.
    double standingsLeft = size.width();
    for (const BoardText& t : page.texts) {
        // Just the beginning is compared, because a page number may follow the word.
        if (t.text.startsWith(QString::fromUtf8("Положение")))
            standingsLeft = t.rect.left();
    }
    for (const BoardText& t : page.texts) {
        QVERIFY2(window.contains(t.rect), qPrintable(t.text));
        QFont f = font;
        f.setPixelSize(t.pixelSize);
        f.setBold(t.bold);
        QVERIFY2(QFontMetricsF(f).horizontalAdvance(t.text) <= t.rect.width(), qPrintable(t.text));
        // Drivers left of the heading belong to the heats, where a name may be cut; the rule
        // tested here is for the standings.
        if (t.rect.left() >= standingsLeft && t.role == BoardText::Role::Driver) {
            ++names;
            QCOMPARE(t.text, t.fullText);
        }
    }
    // A page of them at least: the rest take their turn.
    QVERIFY2(names >= 10, qPrintable(QString::number(names)));
    QVERIFY(textsOf(page).contains(QString::fromUtf8("Сейчас едут: заезд 2")));
}

// Makes the application object and runs the private slots of the class. Because the class with
// Q_OBJECT is in a source file, the moc output has to be included after it.
QTEST_MAIN(BoardWindowTest)
#include "boardwindow_test.moc"
