#pragma once

#include "gui/heatvoice.h"

#include <memory>

class QTextToSpeech;

namespace tarvelon {

// The system's speech through Qt TextToSpeech (on Debian: speech-dispatcher
// with espeak-ng's Russian voice), set to a Russian voice when there is one.
// May be made on any thread; used on the main one.
class SpeechVoice : public HeatVoice {
public:
    SpeechVoice();
    ~SpeechVoice() override;

    bool canSpeak() const override;
    void say(const QString& text) override;
    // The voice chosen, for the operator and for tests; empty without one.
    QString voiceName() const;

private:
    std::unique_ptr<QTextToSpeech> speech_;
    QString voice_;
};

} // namespace tarvelon
