#include "engine/boardview.h"
#include "gui/boardcommands.h"
#include "gui/boardlayout.h"
#include "gui/boardwindow.h"
#include "gui/resultswindow.h"
#include "tests/gui/formfixture.h"

#include <QAction>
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
        for (int c = 0; c < 40; ++c)
            heat.push_back((h % 2) * 40 + (c + h * 7) % 40 + 1);
        m.heats.push_back(heat);
    }
    for (int p = 1; p <= 80; ++p)
        m.names.push_back(p % 9 == 0 ? "Константинопольский Александр" : "Иванов Петр " + std::to_string(p));
    std::string order;
    for (int c = 1; c <= 40; ++c)
        order += std::to_string(c) + " ";
    const auto parsed = parseResult(order, heatSeatsOf(m, 1));
    storeResult(m, 1, std::get<ParsedResult>(parsed).result);
    return m;
}

QStringList textsOf(const BoardPage& page)
{
    QStringList texts;
    for (const BoardText& t : page.texts)
        texts << t.text;
    return texts;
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
    void theBoardFollowsResultsAndTheOperator();
    void keysToggleFullScreenAndClosingLeavesTheMainWindow();
};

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
        QFont f = font;
        f.setPixelSize(t.pixelSize);
        f.setBold(t.bold);
        QVERIFY2(QFontMetricsF(f).horizontalAdvance(t.text) <= t.rect.width(), qPrintable(t.text));
        QVERIFY2(QFontMetricsF(f).height() <= t.rect.height() * 1.25, qPrintable(t.text));
        if (t.pixelSize >= smallestNowType) {
            ++largeTexts;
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
        QCOMPARE(cut.size(), 1);
        QVERIFY2(cut[0].endsWith(QString::fromUtf8("…")), qPrintable(cut[0]));
        QVERIFY(texts.contains(QString::fromUtf8("Готовится: заезд 3")));
        QVERIFY(largeTexts >= 80);
    } else if (BoardMode(mode) == BoardMode::Result) {
        QVERIFY(texts.contains(QString::fromUtf8("Результат заезда 1")));
        QVERIFY(texts.contains(QString::fromUtf8("+40")));
        QVERIFY(largeTexts >= 80);
    } else {
        QVERIFY(texts.contains(QString::fromUtf8("Положение (1 из %1)").arg(page.standingsPages)));
        QVERIFY(largeTexts >= 40);
    }
    QVERIFY(page.standingsPages >= 2);
}

void BoardWindowTest::theStandingsPageThroughLongTables()
{
    const BoardView view = boardViewOf(fortyCars(), 0);
    const QSizeF size(1280, 720);
    const int pages = layoutBoard(view, size, BoardMode::Standings, 0, QFont()).standingsPages;
    QSet<int> ranked;
    for (int page = 0; page < pages; ++page) {
        for (const BoardText& t : layoutBoard(view, size, BoardMode::Standings, page, QFont()).texts) {
            if (t.role == BoardText::Role::Driver)
                ranked.insert(t.text.section(u' ', 0, 0).toInt());
        }
    }
    // Every participant shows on some page, and the page wraps round.
    QCOMPARE(ranked.size(), 80);
    QCOMPARE(textsOf(layoutBoard(view, size, BoardMode::Standings, pages, QFont())),
             textsOf(layoutBoard(view, size, BoardMode::Standings, 0, QFont())));

    // A field this big takes turns: the heats, each standings page, the heats again.
    TBoardWindow board;
    board.resize(1280, 720);
    board.showView(view);
    board.setTimings(1000000, 20);
    QCOMPARE(board.mode(), BoardMode::Now);
    QTRY_COMPARE(board.mode(), BoardMode::Standings);
    QTRY_COMPARE(board.standingsPage(), pages - 1);
    QTRY_COMPARE(board.mode(), BoardMode::Now);
}

void BoardWindowTest::theBoardFollowsResultsAndTheOperator()
{
    FormFixture f;
    QVERIFY(f.run(8, 4));
    f.engine.setNames({"Аня", "Борис", "Вера", "Глеб", "Дина", "Егор", "Жанна", "Зоя"});
    QVERIFY(trigger(child<QAction>(*f.form, "showBoard")));
    auto* board = f.form->board().boardWindow();
    QVERIFY(board && board->isVisible());
    board->setTimings(50, 1000000);
    const Meeting meeting = f.engine.meeting();
    const QString firstDriver = boardDriverText(meeting.heats[0][0], meeting.names[meeting.heats[0][0] - 1]);
    QStringList shown = textsOf(board->page());
    QVERIFY(shown.contains(QString::fromUtf8("Сейчас едут: заезд 1")));
    QVERIFY2(shown.contains(firstDriver), qPrintable(shown.join('|')));
    QVERIFY(shown.contains(QString::fromUtf8("Готовятся: заезды 2 и 3")));

    // A result typed in the results window: shown at once, then the next heat.
    f.meeting.meetingDialog.answer = f.path("день");
    QVERIFY(trigger(child<QAction>(*f.form, "results")));
    auto* typing = child<QLineEdit>(*f.form, "Typing");
    typing->setText("3 1 4 2");
    QTest::keyClick(typing, Qt::Key_Return);
    QTRY_VERIFY(textsOf(board->page()).contains(QString::fromUtf8("Результат заезда 1")));
    QTRY_COMPARE(board->mode(), BoardMode::Now);
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 2")));

    // "Следующий заезд" for results entered later moves the board only.
    QVERIFY(trigger(child<QAction>(*f.form, "nextHeat")));
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 3")));
    QCOMPARE(f.engine.meeting().racedHeats, 1);
    QVERIFY(!f.form->isWindowModified());
    QVERIFY(trigger(child<QAction>(*f.form, "previousHeat")));
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 2")));
    // It never goes back past the raced heats.
    QVERIFY(trigger(child<QAction>(*f.form, "previousHeat")) || true);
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
    QTest::keyClick(board, Qt::Key_Escape);
    QVERIFY(!board->isFullScreen());
    QTest::keyClick(board, Qt::Key_F11);
    QVERIFY(board->isFullScreen());
    QTest::keyClick(board, Qt::Key_F11);
    QVERIFY(!board->isFullScreen());
    board->close();
    QVERIFY(!board->isVisible());
    QVERIFY(f.form->isVisible());
    // Opened again, it shows the meeting as it is.
    QVERIFY(trigger(child<QAction>(*f.form, "showBoard")));
    QVERIFY(board->isVisible());
    QVERIFY(textsOf(board->page()).contains(QString::fromUtf8("Сейчас едут: заезд 1")));
}

QTEST_MAIN(BoardWindowTest)
#include "boardwindow_test.moc"
