#pragma once

#include <QString>
#include <QStringList>

// "--board FILE": the board's pages for phones and TVs served from a meeting
// file, without the window, until Ctrl-C (or SIGTERM from a service manager).
bool isBoardCommand(const QStringList& arguments);

// Returns the exit status: 0 when stopped by a signal, 2 when it could not start.
int runBoardCommand(const QStringList& arguments);

QString boardUsage();
