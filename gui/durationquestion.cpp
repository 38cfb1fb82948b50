#include "gui/durationquestion.h"

#include <QInputDialog>

namespace tarvelon {

std::optional<double> QtDurationQuestion::ask(QWidget* parent, double preset)
{
    bool ok = false;
    const double seconds = QInputDialog::getDouble(
        parent, QStringLiteral("Улучшить расстановку"),
        QStringLiteral("Сколько секунд искать лучшую расстановку?\n"
                       "Поиск закончится раньше, если найдет лучшую возможную."),
        preset, 1, 3600, 0, &ok);
    if (!ok)
        return std::nullopt;
    return seconds;
}

} // namespace tarvelon
