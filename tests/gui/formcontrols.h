#pragma once

#include "gui/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace tarvelon::testing {

// The child of `parent` called `name`, found by its object name as a user's
// tools find it. A missing one fails the running test and gives null; found
// in init(), that skips the test.
template <class T>
T* child(const QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    QTest::qVerify(found != nullptr, name, "no child of this name and type", __FILE__, __LINE__);
    return found;
}

// Chooses the menu item as the user would: false, doing nothing, when it is disabled.
[[nodiscard]] inline bool trigger(QAction* item)
{
    if (!item->isEnabled())
        return false;
    item->trigger();
    return true;
}

// The report box's lines as the user reads them; text ending in a line break
// has no further, empty line.
inline QStringList boxLines(const QPlainTextEdit& box)
{
    QStringList lines = box.toPlainText().split(u'\n');
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// What the status bar under the report box says.
inline QString statusOf(const QWidget& form)
{
    const auto* status = form.findChild<QLabel*>(QStringLiteral("StatusText"));
    return status ? status->text() : QStringLiteral("<no status bar>");
}

// The main window's controls, under the window's names.
struct Form1Controls {
    Form1Controls() = default;
    explicit Form1Controls(const QObject& form)
        : Memo1(child<QPlainTextEdit>(form, "Memo1")),
          Label3(child<QLabel>(form, "Label3")),
          Peoples(child<QLineEdit>(form, "Peoples")),
          Label4(child<QLabel>(form, "Label4")),
          Cars(child<QLineEdit>(form, "Cars")),
          Label1(child<QLabel>(form, "Label1")),
          ComboBox1(child<QComboBox>(form, "ComboBox1")),
          Label5(child<QLabel>(form, "Label5")),
          ComboBox2(child<QComboBox>(form, "ComboBox2")),
          Button1(child<QPushButton>(form, "Button1")),
          N6(child<QMenu>(form, "N6")),
          N4(child<QAction>(form, "N4")),
          N8(child<QAction>(form, "N8")),
          N9(child<QAction>(form, "N9")),
          N7(child<QAction>(form, "N7")),
          N2(child<QAction>(form, "N2")),
          N3(child<QAction>(form, "N3")),
          N1(child<QAction>(form, "N1"))
    {
    }

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Peoples = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Cars = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QPushButton* Button1 = nullptr;
    QMenu* N6 = nullptr;
    QAction* N4 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QAction* N7 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N1 = nullptr;
};

// Waits, keeping events going, until the window is idle with the whole report
// in Memo1: no job going, a new one taken, and the box no longer read-only as
// it is while a long report goes in by slices. False when that has not come
// after `milliseconds`, a bound for a hung window only: under load the state
// may take long to come, and the tests wait for it, not for the clock.
[[nodiscard]] inline bool waitUntilIdle(const MainWindow& form, const Form1Controls& ui, int milliseconds = 120000)
{
    return QTest::qWaitFor(
        [&] { return !form.isRunning() && ui.Button1->isEnabled() && !ui.Memo1->isReadOnly(); }, milliseconds);
}

} // namespace tarvelon::testing
