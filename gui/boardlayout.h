#pragma once

#include "engine/day/boardview.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace tarvelon {

// One text of the TV board, already fitted: `text` (elided where a name is
// too long) fits `rect` at `pixelSize`.
struct BoardText {
    // Car: a car number, drawn on a badge so it is not read as a driver's number.
    enum class Role { Title, Heading, Car, Place, Driver, Points, Muted };
    QRectF rect;
    QString text;
    int pixelSize = 0;
    bool bold = false;
    Role role = Role::Driver;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // The text before it was cut to fit: what a screen reader reads.
    QString fullText;
};

// What the board shows: the heat racing now, for a few seconds after it was
// stored the result of a heat, or the standings on the whole screen (big
// fields, whose heats need the whole screen, take turns with them).
enum class BoardMode { Now, Result, Standings };

// Whether the standings take turns with the heats instead of a column beside them.
bool boardRotatesStandings(const BoardView& view);

struct BoardPage {
    std::vector<BoardText> texts;
    int standingsPages = 0; // pages the standings take at this size; 0 when not shown
};

// Lays the board out for a window of `size`: the text size follows the
// window, so the same board reads from across the room on a TV and still
// fits forty cars on a small projector. `standingsPage` counts from 0 and
// wraps round.
BoardPage layoutBoard(const BoardView& view, const QSizeF& size, BoardMode mode, int standingsPage,
                      const QFont& font);

// The driver as the board names them: "7 Иванов" or "7" when unnamed.
QString boardDriverText(int participant, const std::string& name);

} // namespace tarvelon
