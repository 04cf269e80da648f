// zentrovar-window-bench: one search through the real window, run on the
// offscreen platform (or under Xvfb), timed from the Run button to the end
// of the job, with the counts the window shows at the end.
//
//   zentrovar-window-bench [--start S] [--count N] [--output none|display|file]
//                          [--file PATH] [--threads T] [--no-odd-only]
//
// The settings live in a temporary home of the run's own; the screen-saver
// switch does nothing; message boxes are answered OK and printed.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "jobs/job_limits.h"
#include "platform/qt/dialog.h"
#include "platform/qt/message_box.h"
#include "platform/qt/profile_store.h"
#include "shell/main_app.h"
#include "shell/main_dlg.h"
#include "shell/screen_saver_switch.h"

namespace {

struct Options {
  QString start = QStringLiteral("2");
  QString count = QStringLiteral("2147483647");
  int output = OUTPUT_DISPLAY;
  QString file;
  QString threads = QStringLiteral("15");
  bool oddOnly = true;
};

// Reads the options in any order; an unknown name, or a last option without its value, returns
// false.
bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--start" && more) {
      o->start = argv[++i];
    } else if (a == "--count" && more) {
      o->count = argv[++i];
    } else if (a == "--threads" && more) {
      o->threads = argv[++i];
    } else if (a == "--file" && more) {
      o->file = argv[++i];
    } else if (a == "--no-odd-only") {
      o->oddOnly = false;
    } else if (a == "--output" && more) {
      const std::string v = argv[++i];
      // Any word other than none and file counts as display.
      o->output = v == "none" ? OUTPUT_NONE : v == "file" ? OUTPUT_FILE_NEW : OUTPUT_DISPLAY;
    } else {
      return false;
    }
  }
  // File output without a path is refused; with a path but another output, the path is still typed
  // into the page.
  return o->output != OUTPUT_FILE_NEW || !o->file.isEmpty();
}

// Overrides both switches with nothing, so a run leaves the desktop's screen saver alone.
class NoScreenSaver : public CScreenSaverSwitch {
 public:
  void TurnOff() override {}
  void TurnOn() override {}
};

// The Search page's controls (resources/).
enum { RUN = 1001, START = 1020, COUNT = 1021, FILE_NAME = 1025, THREADS = 1027, OUTPUT = 1029,
       TESTED = 1030, PRIMES = 1031, ODD_ONLY = 1048 };

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: zentrovar-window-bench [--start S] [--count N] [--output none|display|file]\n"
                 "                              [--file PATH] [--threads T] [--no-odd-only]\n");
    return 2;
  }
  // Must come before the application object, which loads the platform plugin on construction; a
  // platform set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  // Set before the application and the profile are made, so that paths derived from HOME lead into
  // the temporary folder, which is deleted when home goes out of scope.
  if (home.isValid()) qputenv("HOME", home.path().toLocal8Bit());
  QStandardPaths::setTestModeEnabled(true);
  CMainApp app(argc, argv);
  app.ReadVersionInfo();
  app.SetRegistryKeys("Quillmar", "Zentrovar");
  CProfileStore profile(CProfileStore::UserFilePath());
  // Answers at once, since a modal box would wait for a click nobody gives and stop the run.
  SetMessageBoxHandler([](const MessageBoxRequest& box) {
    std::fprintf(stderr, "message: %s\n", box.text.toUtf8().constData());
    return IDOK;
  });
  double seconds = -1;
  QString tested, primes;
  {
    CMainDlg window(nullptr, std::make_unique<NoScreenSaver>());
    // Queued now, run once DoModal has an event loop going; the lambda's references stay valid
    // because DoModal returns inside this block.
    QTimer::singleShot(0, &window, [&] {
      if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "the window was not shown\n");
      CSearchPage& page = window.SearchPage();
      page.SetDlgItemText(START, o.start);
      page.SetDlgItemText(COUNT, o.count);
      page.SetDlgItemText(THREADS, o.threads);
      page.GetCheckBox(ODD_ONLY)->setChecked(o.oddOnly);
      page.GetComboBox(OUTPUT)->setCurrentIndex(o.output);
      page.SetDlgItemText(FILE_NAME, o.file);
      QElapsedTimer clock;
      clock.start();
      // The clock starts first, so the click handler's own work is timed too.
      QTest::mouseClick(window.GetPushButton(RUN), Qt::LeftButton);
      // qWaitFor keeps processing events while it waits. The limit is 24 hours, 86400000 ms, which
      // fits an int; on a timeout seconds stays -1 and main returns 1.
      if (QTest::qWaitFor([&window] { return window.JobKindNow() == JOB_NONE; }, 24 * 3600 * 1000)) {
        seconds = clock.nsecsElapsed() / 1e9;
      }
      // Read while the dialog is still open, after the wait for the job has ended.
      tested = page.GetDlgItemText(TESTED);
      primes = page.GetDlgItemText(PRIMES);
      window.EndDialog(0);
    });
    window.DoModal();
  }
  std::printf("%.3f s, %s candidates, %s primes\n", seconds, tested.toUtf8().constData(),
              primes.toUtf8().constData());
  return seconds < 0 ? 1 : 0;
}
