#include "base/atomicwrite.h"
#include "base/filefailure.h"
#include "base/uierror.h"
#include "engine/failure.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tarvelon;

Q_DECLARE_METATYPE(tarvelon::Failure::Kind)
Q_DECLARE_METATYPE(tarvelon::UiError::Kind)

class UiErrorTest : public QObject {
    Q_OBJECT
private slots:
    void engineFailures_data();
    void engineFailures();
    void fileRefusedBeforeWorkOrFailedOnTheWay();
};

void UiErrorTest::engineFailures_data()
{
    QTest::addColumn<Failure::Kind>("failure");
    QTest::addColumn<UiError::Kind>("error");
    QTest::newRow("refused") << Failure::Kind::Refused << UiError::Kind::Refused;
    QTest::newRow("floating point") << Failure::Kind::FloatingPoint << UiError::Kind::NotDone;
    QTest::newRow("no grid") << Failure::Kind::NoGrid << UiError::Kind::NotDone;
    QTest::newRow("broken entry") << Failure::Kind::BrokenEntry << UiError::Kind::NotDone;
    QTest::newRow("score drift") << Failure::Kind::ScoreDrift << UiError::Kind::NotDone;
    QTest::newRow("failed final check") << Failure::Kind::FailedFinalCheck << UiError::Kind::NotDone;
}

// The window picks its box and the command line its exit status by the kind;
// the text reaches the user as the engine wrote it, without a stop added.
void UiErrorTest::engineFailures()
{
    QFETCH(Failure::Kind, failure);
    QFETCH(UiError::Kind, error);
    const UiError shown = uiErrorOf(Failure{failure, "Заезд «3» — без машин"});
    QCOMPARE(shown.kind(), error);
    QCOMPARE(shown.message(), QStringLiteral("Заезд «3» — без машин"));
    QCOMPARE(std::string(shown.what()), std::string("Заезд «3» — без машин"));
}

// One folder that is missing: found by the check before any work it refuses
// the path given, met while writing it is work that failed.
void UiErrorTest::fileRefusedBeforeWorkOrFailedOnTheWay()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("нет/отчет.txt"));
    const std::optional<UiError> refused = checkOutputPath(path);
    QVERIFY(refused);
    QCOMPARE(refused->kind(), UiError::Kind::Invalid);
    const std::optional<UiError> failed = writeFileWhole(path, "1");
    QVERIFY(failed);
    QCOMPARE(failed->kind(), UiError::Kind::NotDone);
    QCOMPARE(failed->message(), refused->message());
}

QTEST_GUILESS_MAIN(UiErrorTest)
#include "uierror_test.moc"
