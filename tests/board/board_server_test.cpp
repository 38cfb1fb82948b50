#include <QTest>
class BoardServerTest : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(BoardServerTest)
#include "board_server_test.moc"
