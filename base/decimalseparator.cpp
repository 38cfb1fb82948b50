#include "base/decimalseparator.h"

#include <QCoreApplication>
#include <QEvent>

namespace tarvelon {

DecimalSeparator::DecimalSeparator(Reader read, QObject* parent)
    : QObject(parent), read_(std::move(read)), value_(read_())
{
    // An application-wide filter hears the change whether the platform
    // announces it to the application or to its windows.
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool DecimalSeparator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        value_ = read_();
    return QObject::eventFilter(watched, event);
}

} // namespace tarvelon
