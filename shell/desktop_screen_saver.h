// The screen-saver switch of a freedesktop session: the ScreenSaver service's
// Inhibit call on the session bus, and UnInhibit with its cookie. Where no
// such service runs (or no session bus at all) both do nothing.
//
// Every call is asynchronous, so a service that is slow or never answers
// does not hold up the window: an answer is applied when it comes, and a
// cookie that arrives after the box was cleared is handed back at once.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

#include "shell/screen_saver_switch.h"

class QDBusPendingCallWatcher;

class CDesktopScreenSaver final : public QObject, public CScreenSaverSwitch {
  Q_OBJECT

 public:
  explicit CDesktopScreenSaver(const QDBusConnection& bus = QDBusConnection::sessionBus());
  // Hands back a cookie still held and waits briefly for the releases on
  // their way, so that they reach the bus before the program ends. An
  // Inhibit still unanswered is not waited for: the service drops the
  // inhibits of a client that leaves the bus.
  ~CDesktopScreenSaver() override;

  void TurnOff() override;
  void TurnOn() override;

  // True while an inhibit cookie is held.
  bool IsInhibiting() const { return m_inhibiting; }
  // True while an Inhibit call waits for its answer.
  bool IsWaitingForService() const { return m_inhibitCall != nullptr; }

 private:
  // Asks the service at the object path of that index for a cookie.
  void SendInhibit(int pathIndex);
  void OnInhibitAnswered(QDBusPendingCallWatcher* call, int pathIndex);
  void SendUnInhibit();

  QDBusConnection m_bus;
  bool m_wantOff = false;  // what the check box asks for
  bool m_inhibiting = false;
  unsigned m_cookie = 0;
  QString m_path;  // the object path that gave the cookie
  QDBusPendingCallWatcher* m_inhibitCall = nullptr;
};

std::unique_ptr<CScreenSaverSwitch> MakeDesktopScreenSaver();
