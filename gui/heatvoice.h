#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace tarvelon {

// The voice that calls the heats at the track. Tests put a fake in its place
// that records what is said.
class HeatVoice {
public:
    virtual ~HeatVoice() = default;
    // Whether it can speak Russian here: an engine that started and a Russian voice.
    virtual bool canSpeak() const = 0;
    // Says `text` aloud, cutting short whatever it was still saying: the
    // newest call is the one the drivers need.
    virtual void say(const QString& text) = 0;
};

// Makes the voice when it is first needed; null: the system's (speechVoice).
using HeatVoiceFactory = std::function<std::unique_ptr<HeatVoice>()>;

} // namespace tarvelon
