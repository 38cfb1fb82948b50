#include "gui/speechvoice.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

namespace tarvelon {

SpeechVoice::SpeechVoice()
{
    // No engine at all (the plugins are not installed): no voice, and no
    // engine to start.
    if (QTextToSpeech::availableEngines().isEmpty())
        return;
    speech_ = std::make_unique<QTextToSpeech>();
    // Made on a thread of its own (starting an engine may take seconds),
    // spoken through from the program's main thread.
    speech_->moveToThread(QCoreApplication::instance()->thread());
    if (speech_->state() == QTextToSpeech::Error)
        return;
    for (const QLocale& locale : speech_->availableLocales()) {
        if (locale.language() != QLocale::Russian)
            continue;
        speech_->setLocale(locale);
        const QList<QVoice> voices = speech_->availableVoices();
        if (!voices.isEmpty()) {
            speech_->setVoice(voices.front());
            voice_ = voices.front().name();
            return;
        }
    }
}

SpeechVoice::~SpeechVoice() = default;

bool SpeechVoice::canSpeak() const
{
    return speech_ && speech_->state() != QTextToSpeech::Error && !voice_.isEmpty();
}

void SpeechVoice::say(const QString& text)
{
    if (!canSpeak())
        return;
    speech_->stop();
    speech_->say(text);
}

QString SpeechVoice::voiceName() const
{
    return voice_;
}

} // namespace tarvelon
