#pragma once

#include <QIcon>
#include <QPixmap>

namespace drevlin {

// The program's icon (the counterpart of IDR_MAINFRAME): a shield with a
// magnifying glass, drawn at start-up from 16 x 16 to 64 x 64.
QIcon AppIcon();

// The same drawing at any size, for the desktop's icon theme.
QPixmap AppIconPixmap(int size);

}  // namespace drevlin
