/*
 * Puts messages before the user through one MessageBoxes object, Qt's own or a replacement put in
 * use by ScopedMessageBoxes. The show functions pick title, icon and buttons by the kind of
 * message and end in MessageBoxes::show. Exceptions caught by guarded arrive at
 * showCurrentException, which turns them into text for showError.
 */
#include "gui/errordisplay.h"

#include "base/exceptionmessage.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <exception>

namespace tarvelon {
namespace {

// Not owned; null means the Qt boxes. A replacement must outlive its ScopedMessageBoxes, and
// nested scopes must end in reverse order, or a destructor brings back a stale pointer.
MessageBoxes* installedBoxes = nullptr;

QMessageBox::Icon qtIcon(MessageBoxes::Icon icon)
{
    switch (icon) {
    case MessageBoxes::Icon::Stop:
        return QMessageBox::Critical;
    case MessageBoxes::Icon::Information:
        return QMessageBox::Information;
    case MessageBoxes::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageBoxes::Answer QtMessageBoxes::show(const QString& title, const QString& text, Icon icon, Buttons buttons)
{
    // Over the active window, so that the box stays with the program and gets
    // no taskbar entry of its own.
    QMessageBox box(qtIcon(icon), title, text,
                    buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    if (buttons == Buttons::OkCancelDefaultCancel)
        box.setDefaultButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    // Any result but the Ok button counts as Cancel.
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

MessageBoxes& messageBoxes()
{
    static QtMessageBoxes qtBoxes;
    return installedBoxes ? *installedBoxes : qtBoxes;
}

ScopedMessageBoxes::ScopedMessageBoxes(MessageBoxes& boxes) : previous_(installedBoxes)
{
    installedBoxes = &boxes;
}

ScopedMessageBoxes::~ScopedMessageBoxes()
{
    installedBoxes = previous_;
}

QString withFinalStop(const QString& message)
{
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

QString titleFromExecutable(const QString& executablePath)
{
    const QString name = QFileInfo(executablePath).fileName();
    // "TARVELON.exe" has its dot at 8, which leaves "TARVELON" and then "Tarvelon". Without a dot
    // indexOf gives -1, and left(-1) keeps the whole name.
    const QString stem = name.left(name.indexOf(u'.'));
    // front() needs a non-empty string, and a name such as ".exe" has an empty stem.
    if (stem.isEmpty())
        return stem;
    return stem.front() + stem.mid(1).toLower();
}

QString applicationTitle()
{
    return titleFromExecutable(QCoreApplication::applicationFilePath());
}

void showError(const QString& message)
{
    messageBoxes().show(applicationTitle(), withFinalStop(message), MessageBoxes::Icon::Stop,
                        MessageBoxes::Buttons::Ok);
}

void showInformation(const QString& message, MessageBoxes& boxes)
{
    boxes.show(applicationTitle(), message, MessageBoxes::Icon::Information, MessageBoxes::Buttons::Ok);
}

void showUiError(const UiError& failure, MessageBoxes& boxes)
{
    // The answer is dropped, so OK and Cancel on a refusal do the same.
    if (failure.kind() == UiError::Kind::Refused)
        boxes.show(QString::fromUtf8(RefusalTitle), failure.message(), MessageBoxes::Icon::None,
                   MessageBoxes::Buttons::OkCancel);
    else
        boxes.show(applicationTitle(), withFinalStop(failure.message()), MessageBoxes::Icon::Stop,
                   MessageBoxes::Buttons::Ok);
}

void showFailure(const Failure& failure, MessageBoxes& boxes)
{
    showUiError(uiErrorOf(failure), boxes);
}

void showCurrentException() noexcept
{
    // Call this only inside a catch block; elsewhere current_exception is null.
    const QString message = messageOf(std::current_exception());
    try {
        showError(message);
    } catch (...) {
        // Showing failed as well; the event loop must go on regardless.
    }
}

} // namespace tarvelon
