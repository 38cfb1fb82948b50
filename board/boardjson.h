#pragma once

#include "engine/day/boardview.h"
#include "engine/day/meeting.h"

#include <QByteArray>
#include <QString>

namespace tarvelon {

// The JSON the pages poll. `serial` changes whenever the meeting or "now"
// does, and differs from one start of the program to the next, so a page
// redraws exactly then. "state" is "none" (no meeting yet),
// "running" or "over"; a participant is {"number", "name"}, the name empty
// when the meeting has none for them.
QByteArray boardJson(const Meeting& meeting, const BoardView& view, const QString& serial);
QByteArray participantJson(const BoardView& board, const ParticipantView& view, const QString& serial);

} // namespace tarvelon
