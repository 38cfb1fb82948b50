#pragma once

#include <QIcon>
#include <QPixmap>

namespace tarvelon {

// The program's own 32 x 32 picture: the windows' icon and the about window's image.
QPixmap applicationPixmap();
QIcon applicationIcon();

} // namespace tarvelon
