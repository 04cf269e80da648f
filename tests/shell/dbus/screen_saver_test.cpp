// The desktop's screen-saver switch against a stand-in ScreenSaver service
// on a private session bus (the test runs under dbus-run-session): Inhibit
// once while off, UnInhibit with its cookie when on again or destroyed, the
// second object path, and nothing at all where no service runs.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

#include "shell/desktop_screen_saver.h"

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";

class StandInScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  QStringList inhibits;  // "application|reason"
  std::vector<uint> uninhibits;

 public slots:
  uint Inhibit(const QString& application, const QString& reason) {
    inhibits << application + QLatin1Char('|') + reason;
    return 4711;
  }
  void UnInhibit(uint cookie) { uninhibits.push_back(cookie); }
};

class DesktopScreenSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only on the private bus that the test's launcher starts: never
    // stand in for a real desktop's service.
    if (qEnvironmentVariable("ZV_PRIVATE_SESSION_BUS") != QLatin1String("1")) {
      GTEST_SKIP() << "needs the private session bus of dbus-run-session";
    }
    ASSERT_TRUE(m_bus.isConnected());
  }

  void TearDown() override {
    for (const char* path : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"}) {
      m_bus.unregisterObject(QString::fromLatin1(path));
    }
    m_bus.unregisterService(QString::fromLatin1(kService));
  }

  void Serve(const char* path) {
    ASSERT_TRUE(m_bus.registerService(QString::fromLatin1(kService)) ||
                m_bus.interface()->isServiceRegistered(QString::fromLatin1(kService)));
    ASSERT_TRUE(m_bus.registerObject(QString::fromLatin1(path), &m_standIn, QDBusConnection::ExportAllSlots));
  }

  QDBusConnection m_bus = QDBusConnection::sessionBus();
  StandInScreenSaver m_standIn;
};

TEST_F(DesktopScreenSaverTest, OffInhibitsOnceAndOnReleasesTheCookie) {
  Serve("/org/freedesktop/ScreenSaver");
  CDesktopScreenSaver screenSaver(m_bus);
  screenSaver.TurnOff();
  screenSaver.TurnOff();
  EXPECT_TRUE(screenSaver.IsInhibiting());
  ASSERT_EQ(m_standIn.inhibits.size(), 1);
  EXPECT_TRUE(m_standIn.inhibits[0].startsWith(QStringLiteral("Zentrovar|")));
  screenSaver.TurnOn();
  screenSaver.TurnOn();
  EXPECT_FALSE(screenSaver.IsInhibiting());
  EXPECT_EQ(m_standIn.uninhibits, std::vector<uint>{4711});
}

TEST_F(DesktopScreenSaverTest, TheShortPathServesWhenTheLongOneIsMissing) {
  Serve("/ScreenSaver");
  {
    CDesktopScreenSaver screenSaver(m_bus);
    screenSaver.TurnOff();
    EXPECT_TRUE(screenSaver.IsInhibiting());
  }
  // Released when the switch goes.
  EXPECT_EQ(m_standIn.inhibits.size(), 1);
  EXPECT_EQ(m_standIn.uninhibits, std::vector<uint>{4711});
}

TEST_F(DesktopScreenSaverTest, WithoutAServiceNothingHappens) {
  CDesktopScreenSaver screenSaver(m_bus);
  screenSaver.TurnOff();
  EXPECT_FALSE(screenSaver.IsInhibiting());
  screenSaver.TurnOn();
  EXPECT_TRUE(m_standIn.inhibits.isEmpty());
  EXPECT_TRUE(m_standIn.uninhibits.empty());
}

}  // namespace

#include "screen_saver_test.moc"
