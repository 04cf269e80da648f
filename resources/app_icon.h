// The program's icon (resource 128), drawn at 16, 32 and 48 pixels.
#pragma once

#include <QIcon>
#include <QPixmap>

// All sizes of the icon, for windows and the about box.
QIcon LoadAppIcon();

// The icon at size × size pixels, scaled from the nearest drawn size.
QPixmap AppIconPixmap(int size);
