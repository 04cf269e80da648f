#include "shell/desktop_screen_saver.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <iterator>

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";
// Most desktops serve the first path; some only the second.
const char* const kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
constexpr int kPathCount = int(std::size(kPaths));
// A release is only ever waited for when the window closes, and then briefly.
constexpr int kReleaseTimeoutMs = 500;

QDBusMessage ScreenSaverCall(const QString& path, const char* method) {
  return QDBusMessage::createMethodCall(QString::fromLatin1(kService), path, QString::fromLatin1(kInterface),
                                        QString::fromLatin1(method));
}

// Errors after which the other object path may still serve: the service
// runs, but not at this path or not with this interface there.
bool TryOtherPath(const QString& errorName) {
  return errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
}

}  // namespace

CDesktopScreenSaver::CDesktopScreenSaver(const QDBusConnection& bus) : m_bus(bus) {}

CDesktopScreenSaver::~CDesktopScreenSaver() {
  m_wantOff = false;
  if (m_inhibiting) SendUnInhibit();
  // The releases are the children still waiting; the Inhibit is not.
  delete m_inhibitCall;
  m_inhibitCall = nullptr;
  for (QDBusPendingCallWatcher* release : findChildren<QDBusPendingCallWatcher*>()) {
    release->waitForFinished();
  }
}

void CDesktopScreenSaver::TurnOff() {
  m_wantOff = true;
  if (m_inhibiting || m_inhibitCall || !m_bus.isConnected()) return;
  SendInhibit(0);
}

void CDesktopScreenSaver::TurnOn() {
  m_wantOff = false;
  // A cookie still on its way is handed back when it arrives.
  if (m_inhibiting) SendUnInhibit();
}

void CDesktopScreenSaver::SendInhibit(int pathIndex) {
  QDBusMessage call = ScreenSaverCall(QString::fromLatin1(kPaths[pathIndex]), "Inhibit");
  call << QCoreApplication::applicationName() << QStringLiteral("素数の計算中");
  m_inhibitCall = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
  connect(m_inhibitCall, &QDBusPendingCallWatcher::finished, this,
          [this, pathIndex](QDBusPendingCallWatcher* answered) { OnInhibitAnswered(answered, pathIndex); });
}

void CDesktopScreenSaver::OnInhibitAnswered(QDBusPendingCallWatcher* call, int pathIndex) {
  call->deleteLater();
  m_inhibitCall = nullptr;
  const QDBusPendingReply<uint> reply = *call;
  if (reply.isError()) {
    // A service that is missing or does not answer is not asked again.
    if (m_wantOff && pathIndex + 1 < kPathCount && TryOtherPath(reply.error().name())) {
      SendInhibit(pathIndex + 1);
    }
    return;
  }
  m_cookie = reply.value();
  m_path = QString::fromLatin1(kPaths[pathIndex]);
  m_inhibiting = true;
  if (!m_wantOff) SendUnInhibit();
}

void CDesktopScreenSaver::SendUnInhibit() {
  m_inhibiting = false;
  QDBusMessage call = ScreenSaverCall(m_path, "UnInhibit");
  call << m_cookie;
  // Nobody waits for the answer but the destructor.
  auto* release = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kReleaseTimeoutMs), this);
  connect(release, &QDBusPendingCallWatcher::finished, release, &QObject::deleteLater);
}

std::unique_ptr<CScreenSaverSwitch> MakeDesktopScreenSaver() {
  return std::make_unique<CDesktopScreenSaver>();
}
