// The screen-saver switch of a freedesktop session: the ScreenSaver service's
// Inhibit call on the session bus, and UnInhibit with its cookie. Where no
// such service runs (or no session bus at all) both do nothing.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "shell/screen_saver_switch.h"

class CDesktopScreenSaver final : public CScreenSaverSwitch {
 public:
  explicit CDesktopScreenSaver(const QDBusConnection& bus = QDBusConnection::sessionBus());
  ~CDesktopScreenSaver() override;

  void TurnOff() override;
  void TurnOn() override;

  // True while an inhibit cookie is held.
  bool IsInhibiting() const { return m_inhibiting; }

 private:
  QDBusConnection m_bus;
  bool m_inhibiting = false;
  unsigned m_cookie = 0;
  QString m_path;  // the object path that gave the cookie
};

std::unique_ptr<CScreenSaverSwitch> MakeDesktopScreenSaver();
