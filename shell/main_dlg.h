// The main window. For now an empty dialog with the program's caption and
// icon, so that the program starts; the tabs and buttons come later.
#pragma once

#include <QDialog>

class CMainDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CMainDlg(QWidget* parent = nullptr);
};
