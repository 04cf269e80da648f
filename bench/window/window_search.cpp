// zentrovar-window-bench: one search through the real main window, as a
// user runs it, and how the window kept up. The window is built and driven
// the way its tests drive it (inputs typed into the page, Run clicked); the
// settings live in a home folder of the run's own, so the user's are never
// read or written. Reports the time from Run to the end of the search and
// the event loop's longest stall, from a timer that asks to fire every
// 5 ms: a window that keeps up shows a few milliseconds; one that builds up
// work shows long stalls. Offscreen by default; under xvfb-run with
// QT_QPA_PLATFORM=xcb.
//
//   zentrovar-window-bench [--output display|file|none] [--count N]
//                          [--threads N] [--start DIGITS] [--file PATH]
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "jobs/job_limits.h"
#include "pages/search_page.h"
#include "platform/qt/edit.h"
#include "platform/qt/profile_store.h"
#include "shell/main_app.h"
#include "shell/main_dlg.h"
#include "shell/screen_saver_switch.h"

namespace {

class NoScreenSaver : public CScreenSaverSwitch {
 public:
  void TurnOff() override {}
  void TurnOn() override {}
};

struct Options {
  int output = OUTPUT_DISPLAY;
  std::string count = "2147483647";
  std::string threads;
  std::string start = "2";
  std::string file;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--output") {
      options->output = value == "file" ? OUTPUT_FILE_NEW
                        : value == "none" ? OUTPUT_NONE
                                          : OUTPUT_DISPLAY;
    } else if (name == "--count") {
      options->count = value;
    } else if (name == "--threads") {
      options->threads = value;
    } else if (name == "--start") {
      options->start = value;
    } else if (name == "--file") {
      options->file = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

void Type(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: zentrovar-window-bench [--output display|file|none] [--count N] "
                 "[--threads N] [--start DIGITS] [--file PATH]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (home.isValid()) qputenv("HOME", home.path().toLocal8Bit());
  QStandardPaths::setTestModeEnabled(true);
  CMainApp app(argc, argv);
  app.ReadVersionInfo();
  app.SetRegistryKeys("Quillmar", "Zentrovar");
  CProfileStore profile(CProfileStore::UserFilePath());
  if (options.output == OUTPUT_FILE_NEW && options.file.empty()) {
    options.file = home.filePath(QStringLiteral("primes.txt")).toStdString();
  }

  qint64 runMs = -1;
  qint64 longestStallMs = 0;
  qint64 ticks = 0;
  std::string shown;
  {
    CMainDlg window(nullptr, std::make_unique<NoScreenSaver>());
    QElapsedTimer clock;
    QTimer ticker;
    qint64 lastTick = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      if (now - lastTick > longestStallMs) longestStallMs = now - lastTick;
      lastTick = now;
      ++ticks;
      if (window.JobKindNow() == JOB_NONE) {
        runMs = now;
        ticker.stop();
        shown = window.SearchPage().GetResultText().toStdString();
        window.EndDialog(0);
      }
    });
    QTimer::singleShot(0, &window, [&] {
      CSearchPage& page = window.SearchPage();
      Type(page.GetEdit(1020), options.start);
      Type(page.GetEdit(1021), options.count);
      page.GetComboBox(1029)->setCurrentIndex(options.output);
      page.SetDlgItemText(1025, QString::fromStdString(options.file));
      if (!options.threads.empty()) Type(page.GetEdit(1027), options.threads);
      clock.start();
      window.GetPushButton(1001)->click();
      ticker.start(5);
    });
    window.DoModal();
  }
  std::printf("run %.3f s, event loop: %lld ticks, longest stall %lld ms, shown \"%s\"\n",
              runMs / 1000.0, static_cast<long long>(ticks),
              static_cast<long long>(longestStallMs), shown.c_str());
  return runMs < 0 ? 1 : 0;
}
