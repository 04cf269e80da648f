// The about box: the program's icon, its name, the version line of the
// product version and the maker's notice, with OK. OK, Enter and Esc close it.
#pragma once

#include <QString>

#include "platform/qt/dialog.h"

class CAboutDlg : public CDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;

 private:
  QString m_version;  // "Ver.%u.%u.%u.%u", set at start-up
};
