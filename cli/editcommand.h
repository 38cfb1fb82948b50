#pragma once

#include <QString>
#include <QStringList>

// "--swap MEETING --heat H --car C --with-heat H2 --with-car C2" and
// "--undo-edit MEETING": edits of heats not yet raced, and taking back the last.
bool isEditCommand(const QStringList& arguments);

// Returns the exit status: 0 written, 1 not written, 2 refused (the meeting file unchanged).
int runEditCommand(const QStringList& arguments);

QString editUsage();
