#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace tarvelon {

// The TV board paints its texts; screen readers get them as children of the
// board, one per text laid out, in the order the layout gives them, each
// with its whole text (a name cut with "…" on screen is read in full).
QAccessibleInterface* boardAccessibleFactory(const QString& key, QObject* object);

} // namespace tarvelon
