#include "shell/main_dlg.h"

#include "resources/app_icon.h"

CMainDlg::CMainDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Zentrovar"));
  setWindowIcon(LoadAppIcon());
  resize(400, 560);
}
