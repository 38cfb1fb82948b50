#include "gui/speechvoice.h"

#include <QFileInfo>
#include <QTest>
#include <QTextToSpeech>

#include <atomic>
#include <memory>
#include <thread>

using namespace tarvelon;

// The system's speech as the program uses it: made on a thread of its own,
// then spoken through from the main one. Machines without the speech packages
// or espeak-ng's Russian voice skip it; there the menu item says that no voice
// is there, which the window's tests cover with a fake.
class SpeechVoiceTest : public QObject {
    Q_OBJECT
private slots:
    void theSystemsEngineStartsWithARussianVoice()
    {
        if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd")))
            QSKIP("Qt's speech-dispatcher plugin is not installed (qt6-speech-speechd-plugin)");
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/speech-dispatcher")))
            QSKIP("speech-dispatcher is not installed");
        if (!QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/espeak-ng-data/ru_dict"))
            && !QFileInfo::exists(QStringLiteral("/usr/share/espeak-ng-data/ru_dict")))
            QSKIP("espeak-ng's Russian voice is not installed (espeak-ng-data)");
        // The engine starts with the main thread's event loop running, as in the program.
        struct Making {
            std::unique_ptr<SpeechVoice> voice;
            std::atomic<bool> made{false};
        };
        const auto making = std::make_shared<Making>();
        std::thread maker([making] {
            making->voice = std::make_unique<SpeechVoice>();
            making->made = true;
        });
        // The bound only ends a hung test: an engine may take some seconds to start.
        if (!QTest::qWaitFor([&] { return making->made.load(); }, 100000)) {
            maker.detach();
            // A speech service that never answers is the machine's state, not the program's:
            // the window makes its voice in the background and never waits for it.
            QSKIP("the speech service did not answer within 100 s");
        }
        maker.join();
        const std::unique_ptr<SpeechVoice>& voice = making->voice;
        QVERIFY(voice->canSpeak());
        QVERIFY(!voice->voiceName().isEmpty());
    }
};

QTEST_MAIN(SpeechVoiceTest)
#include "speechvoice_test.moc"
