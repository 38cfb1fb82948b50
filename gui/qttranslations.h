#pragma once

#include <QString>

class QCoreApplication;

namespace tarvelon {

// Puts Qt's own Russian texts (file dialog, standard buttons, print preview)
// in use whatever the desktop's language, so that the whole interface reads
// Russian. Looks in `folder`, Qt's translations folder unless given. Returns
// false when the file is not there: Qt's English texts then stay, and the
// program works on.
bool installRussianQtTexts(QCoreApplication& app, const QString& folder = {});

} // namespace tarvelon
