#pragma once

#include "engine/boardview.h"
#include "engine/meeting.h"

#include <QByteArray>

namespace tarvelon {

// The JSON the pages poll. `serial` changes whenever the meeting or "now"
// does, so a page redraws only then. "state" is "none" (no meeting yet),
// "running" or "over"; a participant is {"number", "name"}, the name empty
// when the meeting has none for them.
QByteArray boardJson(const Meeting& meeting, const BoardView& view, quint64 serial);
QByteArray participantJson(const BoardView& board, const ParticipantView& view, quint64 serial);

} // namespace tarvelon
