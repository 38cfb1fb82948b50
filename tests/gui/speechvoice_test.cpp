#include "gui/speechvoice.h"

#include <QTest>
#include <QTextToSpeech>

using namespace tarvelon;

// The system's speech as the program uses it. Machines without the speech
// packages or a Russian voice skip it: there the item says that no voice is
// there, which the window's tests cover.
class SpeechVoiceTest : public QObject {
    Q_OBJECT
private slots:
    void theSystemsEngineStartsWithARussianVoice()
    {
        if (QTextToSpeech::availableEngines().isEmpty())
            QSKIP("no speech engine is installed (qt6-speech-speechd-plugin)");
        bool russian = false;
        {
            QTextToSpeech probe;
            if (probe.state() == QTextToSpeech::Error)
                QSKIP("the speech engine does not start here (speech-dispatcher)");
            for (const QLocale& locale : probe.availableLocales())
                russian = russian || locale.language() == QLocale::Russian;
        }
        if (!russian)
            QSKIP("no Russian voice is installed (espeak-ng-data)");
        const SpeechVoice voice;
        QVERIFY(voice.canSpeak());
        QVERIFY(!voice.voiceName().isEmpty());
    }
};

QTEST_MAIN(SpeechVoiceTest)
#include "speechvoice_test.moc"
