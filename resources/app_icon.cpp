#include "resources/app_icon.h"

// The icon files live in a static library, whose resource initializer the
// linker would drop unless something refers to it.
static void InitIconResource() { Q_INIT_RESOURCE(zentrovar_icons); }

QIcon LoadAppIcon() {
  static const bool initialized = (InitIconResource(), true);
  (void)initialized;
  QIcon icon;
  for (int size : {16, 32, 48}) {
    icon.addFile(QStringLiteral(":/icons/zentrovar-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

QPixmap AppIconPixmap(int size) {
  return LoadAppIcon().pixmap(QSize(size, size));
}
