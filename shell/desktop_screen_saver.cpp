#include "shell/desktop_screen_saver.h"

#include <QCoreApplication>
#include <QDBusMessage>

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";
// Most desktops serve the first path; some only the second.
const char* const kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
// A service that does not answer must not hang the window for long.
constexpr int kCallTimeoutMs = 2000;

}  // namespace

CDesktopScreenSaver::CDesktopScreenSaver(const QDBusConnection& bus) : m_bus(bus) {}

CDesktopScreenSaver::~CDesktopScreenSaver() { TurnOn(); }

void CDesktopScreenSaver::TurnOff() {
  if (m_inhibiting || !m_bus.isConnected()) return;
  for (const char* path : kPaths) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(path),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << QStringLiteral("素数の計算中");
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
      m_cookie = reply.arguments().at(0).toUInt();
      m_path = QString::fromLatin1(path);
      m_inhibiting = true;
      return;
    }
    // No service at all: the other path cannot help.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) return;
  }
}

void CDesktopScreenSaver::TurnOn() {
  if (!m_inhibiting) return;
  m_inhibiting = false;
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), m_path,
                                                     QString::fromLatin1(kInterface), QStringLiteral("UnInhibit"));
  call << m_cookie;
  m_bus.call(call, QDBus::Block, kCallTimeoutMs);
}

std::unique_ptr<CScreenSaverSwitch> MakeDesktopScreenSaver() {
  return std::make_unique<CDesktopScreenSaver>();
}
