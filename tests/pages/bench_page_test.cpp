// The Benchmark page with real widgets: its settings with their defaults and
// ranges, the start-bits list, the mode rows, the data exchange in its order
// with its messages, the progress fields and the log with its 100-line
// window, copy and clear.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "pages/bench_page.h"
#include "pages/display_lines.h"
#include "pages/page_control_ids.h"
#include "platform/qt/edit.h"
#include "platform/qt/multi_line_edit.h"
#include "platform/qt/profile.h"
#include "platform/qt/up_down.h"
#include "page_fixture.h"

namespace {

const QString kPositive = QStringLiteral("正の整数を入力してください。");

QString Range(uint32_t min, uint32_t max) {
  return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(min).arg(max);
}

const int kRowCT[] = {IDC_BENCH_COUNT_C_LABEL, IDC_BENCH_COUNT_C, IDC_BENCH_COUNT_C_SPIN,
                      IDC_BENCH_COUNT_C_UNIT};
const int kRowPT[] = {IDC_BENCH_COUNT_P_LABEL, IDC_BENCH_COUNT_P, IDC_BENCH_COUNT_P_SPIN,
                      IDC_BENCH_COUNT_P_UNIT};
const int kRowTC[] = {IDC_BENCH_COUNT_T_LABEL, IDC_BENCH_COUNT_T, IDC_BENCH_COUNT_T_SPIN,
                      IDC_BENCH_COUNT_T_UNIT};

class BenchPageTest : public PageFixture {
 protected:
  CBenchPage* NewPage() {
    auto* page = new CBenchPage;
    Host(page);
    return page;
  }
  static CEdit* Edit(CBenchPage* page, int id) { return page->GetEdit(id); }
  static QString Text(CBenchPage* page, int id) { return page->GetDlgItemText(id); }
  static CMultiLineEdit* Log(CBenchPage* page) { return page->GetMultiLineEdit(IDC_BENCH_LOG); }

  // Which of the three rows have all four controls enabled; a row must be
  // all enabled or all disabled.
  static std::string EnabledRows(CBenchPage* page) {
    std::string rows;
    const std::pair<const char*, const int*> all[] = {{"CT", kRowCT}, {"PT", kRowPT}, {"TC", kRowTC}};
    for (const auto& [name, ids] : all) {
      int enabled = 0;
      for (int i = 0; i < 4; ++i) enabled += page->GetDlgItem(ids[i])->isEnabled() ? 1 : 0;
      if (enabled == 4) rows += name;
      if (enabled != 0 && enabled != 4) rows += "mixed";
    }
    return rows;
  }
};

TEST_F(BenchPageTest, FirstStartShowsTheDefaults) {
  CBenchPage* page = NewPage();
  EXPECT_EQ(page->CountC(), 100000u);
  EXPECT_EQ(page->CountP(), 1000u);
  EXPECT_EQ(page->CountT(), 60u);
  EXPECT_EQ(page->Type(), BENCH_CT);
  EXPECT_EQ(page->Loop(), 5u);
  EXPECT_EQ(page->GetStartBits(), 256u);
  EXPECT_EQ(page->Thread(), DefaultThreadCount());
  EXPECT_EQ(page->Sync(), 0);

  EXPECT_EQ(Text(page, IDC_BENCH_COUNT_C), QStringLiteral("100000"));
  EXPECT_EQ(Text(page, IDC_BENCH_COUNT_P), QStringLiteral("1000"));
  EXPECT_EQ(Text(page, IDC_BENCH_COUNT_T), QStringLiteral("60"));
  EXPECT_EQ(Text(page, IDC_BENCH_LOOP), QStringLiteral("5"));
  EXPECT_EQ(Text(page, IDC_BENCH_THREAD), QString::number(DefaultThreadCount()));
  EXPECT_TRUE(page->GetRadioButton(IDC_BENCH_MODE_CT)->isChecked());
  EXPECT_FALSE(page->GetCheckBox(IDC_BENCH_SYNC)->isChecked());
  EXPECT_EQ(EnabledRows(page), "CT");
  for (int id : {IDC_BENCH_CALCULATIONS, IDC_BENCH_PRIMES}) EXPECT_EQ(Text(page, id), "0");
  for (int id : {IDC_BENCH_ELAPSED, IDC_BENCH_TOTAL}) EXPECT_EQ(Text(page, id), "00:00:00");
  EXPECT_EQ(page->GetLogText(), QString());

  QComboBox* bits = page->GetComboBox(IDC_BENCH_BITS);
  QStringList items;
  for (int i = 0; i < bits->count(); ++i) items << bits->itemText(i);
  EXPECT_EQ(items, (QStringList{"0", "256", "512", "768", "1024"}));
  EXPECT_EQ(bits->currentText(), QStringLiteral("256"));

  struct Spin {
    int id, min, max;
  };
  for (const Spin& s : {Spin{IDC_BENCH_COUNT_C_SPIN, 1, 2147483647},
                        Spin{IDC_BENCH_COUNT_P_SPIN, 1, 134217727},
                        Spin{IDC_BENCH_COUNT_T_SPIN, 1, 3600}, Spin{IDC_BENCH_LOOP_SPIN, 0, 1024},
                        Spin{IDC_BENCH_THREAD_SPIN, 1, 100}}) {
    int min = -5, max = -5;
    page->GetUpDown(s.id)->GetRange32(&min, &max);
    EXPECT_EQ(min, s.min) << s.id;
    EXPECT_EQ(max, s.max) << s.id;
  }
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(BenchPageTest, FieldsBeforeCreationAreZeroAndTypeMinusOne) {
  CBenchPage page;
  EXPECT_EQ(page.Thread(), 0u);
  EXPECT_EQ(page.Loop(), 0u);
  EXPECT_EQ(page.CountP(), 0u);
  EXPECT_EQ(page.Type(), -1);
}

TEST_F(BenchPageTest, InputsSurviveTheNextStart) {
  CBenchPage* page = NewPage();
  // A row takes input only while its mode is chosen.
  Type(Edit(page, IDC_BENCH_COUNT_C), "5000");
  QTest::mouseClick(page->GetRadioButton(IDC_BENCH_MODE_PT), Qt::LeftButton);
  Type(Edit(page, IDC_BENCH_COUNT_P), "134217727");
  QTest::mouseClick(page->GetRadioButton(IDC_BENCH_MODE_TC), Qt::LeftButton);
  Type(Edit(page, IDC_BENCH_COUNT_T), "3600");
  Type(Edit(page, IDC_BENCH_LOOP), "0");
  page->GetComboBox(IDC_BENCH_BITS)->setCurrentIndex(4);
  Type(Edit(page, IDC_BENCH_THREAD), "2");
  QTest::mouseClick(page->GetCheckBox(IDC_BENCH_SYNC), Qt::LeftButton);
  ASSERT_TRUE(page->UpdateData(true));
  delete page;

  const std::pair<const char*, int> stored[] = {
      {"CountC", 5000}, {"CountP", 134217727}, {"CountT", 3600}, {"Type", BENCH_TC},
      {"Loop", 0},      {"Bit", 1024},         {"Thread", 2},    {"Sync", 1}};
  for (const auto& [key, value] : stored) EXPECT_EQ(GetProfileInt("Bench", key, -9), value) << key;

  CBenchPage* again = NewPage();
  EXPECT_EQ(Text(again, IDC_BENCH_COUNT_C), QStringLiteral("5000"));
  EXPECT_EQ(Text(again, IDC_BENCH_COUNT_P), QStringLiteral("134217727"));
  EXPECT_EQ(Text(again, IDC_BENCH_COUNT_T), QStringLiteral("3600"));
  EXPECT_TRUE(again->GetRadioButton(IDC_BENCH_MODE_TC)->isChecked());
  EXPECT_EQ(EnabledRows(again), "TC");
  EXPECT_EQ(Text(again, IDC_BENCH_LOOP), QStringLiteral("0"));
  EXPECT_EQ(again->GetComboBox(IDC_BENCH_BITS)->currentText(), QStringLiteral("1024"));
  EXPECT_EQ(Text(again, IDC_BENCH_THREAD), QStringLiteral("2"));
  EXPECT_TRUE(again->GetCheckBox(IDC_BENCH_SYNC)->isChecked());
}

TEST_F(BenchPageTest, SettingsAreWrittenOnceWhenTheWindowEnds) {
  CBenchPage* page = NewPage();
  page->DestroyWindow();
  EXPECT_EQ(GetProfileInt("Bench", "Bit", -9), 256);
  WriteProfileInt("Bench", "Bit", 512);
  delete page;
  EXPECT_EQ(GetProfileInt("Bench", "Bit", -9), 512) << "the destructor must not save again";

  ClearSettings();
  delete new CBenchPage;
  EXPECT_EQ(GetProfileInt("Bench", "Bit", -9), -9) << "a page never created writes nothing";
}

TEST_F(BenchPageTest, StoredStartBitsSelectTheirItemByTruncatingDivision) {
  const std::pair<int, const char*> cases[] = {{0, "0"},       {255, "0"},    {256, "256"},
                                               {300, "256"},   {1023, "768"}, {1024, "1024"},
                                               {1025, "256"},  {-1, "256"}};
  for (const auto& [stored, shown] : cases) {
    ClearSettings();
    WriteProfileInt("Bench", "Bit", stored);
    CBenchPage page;
    ASSERT_TRUE(page.Create(m_host.get()));
    EXPECT_EQ(page.GetComboBox(IDC_BENCH_BITS)->currentText(), QString::fromLatin1(shown)) << stored;
    EXPECT_EQ(page.GetStartBits(), QString::fromLatin1(shown).toUInt()) << stored;
  }
}

TEST_F(BenchPageTest, StoredValuesOutOfRangeGiveTheDefaults) {
  const std::pair<const char*, int> cases[] = {
      {"CountC", 0},  {"CountC", -1},         {"CountP", 0},    {"CountP", 134217728},
      {"CountT", 0},  {"CountT", 3601},       {"Type", 3},      {"Type", -1},
      {"Loop", 1025}, {"Loop", -1},           {"Thread", 0},    {"Thread", 101},
      {"Sync", 2},    {"Sync", -1}};
  for (const auto& [key, value] : cases) {
    ClearSettings();
    WriteProfileInt("Bench", key, value);
    CBenchPage page;
    ASSERT_TRUE(page.Create(m_host.get()));
    EXPECT_EQ(page.CountC(), 100000u) << key << "=" << value;
    EXPECT_EQ(page.CountP(), 1000u) << key << "=" << value;
    EXPECT_EQ(page.CountT(), 60u) << key << "=" << value;
    EXPECT_EQ(page.Type(), BENCH_CT) << key << "=" << value;
    EXPECT_EQ(EnabledRows(&page), "CT") << key << "=" << value;
    EXPECT_TRUE(page.GetRadioButton(IDC_BENCH_MODE_CT)->isChecked()) << key << "=" << value;
    EXPECT_EQ(page.Loop(), 5u) << key << "=" << value;
    EXPECT_EQ(page.Thread(), DefaultThreadCount()) << key << "=" << value;
    EXPECT_EQ(page.Sync(), 0) << key << "=" << value;
  }
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(BenchPageTest, ARadioClickEnablesItsRowAndTheTypeFollowsAtTheNextExchange) {
  CBenchPage* page = NewPage();
  QTest::mouseClick(page->GetRadioButton(IDC_BENCH_MODE_PT), Qt::LeftButton);
  EXPECT_EQ(EnabledRows(page), "PT");
  EXPECT_EQ(page->Type(), BENCH_CT) << "the field waits for the exchange";
  int mode = -7;
  EXPECT_EQ(page->GetTarget(mode), 100000u);
  EXPECT_EQ(mode, BENCH_CT);

  ASSERT_TRUE(page->UpdateData(true));
  EXPECT_EQ(page->GetTarget(mode), 1000u);
  EXPECT_EQ(mode, BENCH_PT);

  QTest::mouseClick(page->GetRadioButton(IDC_BENCH_MODE_TC), Qt::LeftButton);
  EXPECT_EQ(EnabledRows(page), "TC");
  ASSERT_TRUE(page->UpdateData(true));
  EXPECT_EQ(page->GetTarget(mode), 60u);
  EXPECT_EQ(mode, BENCH_TC);

  QTest::mouseClick(page->GetRadioButton(IDC_BENCH_MODE_CT), Qt::LeftButton);
  EXPECT_EQ(EnabledRows(page), "CT");
  EXPECT_FALSE(page->GetRadioButton(IDC_BENCH_MODE_TC)->isChecked());

  page->ApplyMode(3);
  EXPECT_EQ(EnabledRows(page), "CT") << "an unknown mode changes nothing";
  page->ApplyMode(-1);
  EXPECT_EQ(EnabledRows(page), "CT");
}

TEST_F(BenchPageTest, StartBitsWithNothingSelectedAre1024) {
  CBenchPage* page = NewPage();
  QComboBox* bits = page->GetComboBox(IDC_BENCH_BITS);
  for (int i = 0; i < 5; ++i) {
    bits->setCurrentIndex(i);
    EXPECT_EQ(page->GetStartBits(), uint32_t(i) * 256u);
  }
  bits->setCurrentIndex(-1);
  EXPECT_EQ(page->GetStartBits(), 1024u);
}

struct ExchangeCase {
  const char* name;
  int id;
  QString text;
  QString message;  // empty: the exchange succeeds
};

TEST_F(BenchPageTest, ExchangeChecksEachNumberWithItsMessage) {
  const ExchangeCase cases[] = {
      {"empty threads", IDC_BENCH_THREAD, "", kPositive},
      {"threads with blanks", IDC_BENCH_THREAD, " 12 ", ""},
      {"negative threads", IDC_BENCH_THREAD, "-1", kPositive},
      {"threads 0", IDC_BENCH_THREAD, "0", Range(1, 100)},
      {"threads 100", IDC_BENCH_THREAD, "100", ""},
      {"threads 101", IDC_BENCH_THREAD, "101", Range(1, 100)},
      {"tests 0", IDC_BENCH_LOOP, "0", ""},
      {"tests 1024", IDC_BENCH_LOOP, "1024", ""},
      {"tests 1025", IDC_BENCH_LOOP, "1025", Range(0, 1024)},
      {"tests saturating", IDC_BENCH_LOOP, "99999999999", Range(0, 1024)},
      {"tests past 31 characters", IDC_BENCH_LOOP, QString(31, ' ') + "5", kPositive},
      {"calculations 0", IDC_BENCH_COUNT_C, "0", Range(1, 2147483647)},
      {"calculations 2147483647", IDC_BENCH_COUNT_C, "2147483647", ""},
      {"calculations 2147483648", IDC_BENCH_COUNT_C, "2147483648", Range(1, 2147483647)},
      {"seconds 0", IDC_BENCH_COUNT_T, "0", Range(1, 3600)},
      {"seconds 1", IDC_BENCH_COUNT_T, "1", ""},
      {"seconds 3600", IDC_BENCH_COUNT_T, "3600", ""},
      {"seconds 3601", IDC_BENCH_COUNT_T, "3601", Range(1, 3600)},
      {"primes 1", IDC_BENCH_COUNT_P, "1", ""},
      {"primes 134217727", IDC_BENCH_COUNT_P, "134217727", ""},
      {"primes 134217728", IDC_BENCH_COUNT_P, "134217728", Range(1, 134217727)},
      {"empty primes", IDC_BENCH_COUNT_P, "", kPositive},
  };
  for (const ExchangeCase& c : cases) {
    ClearSettings();
    WriteProfileInt("Bench", "Type", BENCH_PT);  // every row enabled in turn below
    std::unique_ptr<CBenchPage> page(NewPage());
    // The row of the edit is enabled, so that it can take the focus.
    if (c.id == IDC_BENCH_COUNT_C) page->ApplyMode(BENCH_CT);
    if (c.id == IDC_BENCH_COUNT_T) page->ApplyMode(BENCH_TC);
    Type(Edit(page.get(), c.id), c.text);
    EXPECT_EQ(page->UpdateData(true), c.message.isEmpty()) << c.name;
    const std::vector<QString> messages = TakeMessages();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(messages.empty()) << c.name;
    } else {
      EXPECT_EQ(messages, std::vector<QString>{c.message}) << c.name;
      EXPECT_EQ(m_host->focusWidget(), Edit(page.get(), c.id)) << c.name;
      EXPECT_EQ(Edit(page.get(), c.id)->selectedText(), c.text) << c.name;
    }
  }
}

TEST_F(BenchPageTest, AnInvalidValueInADisabledRowStillStopsTheExchange) {
  CBenchPage* page = NewPage();
  QTest::mouseClick(page->GetRadioButton(IDC_BENCH_MODE_PT), Qt::LeftButton);
  Type(Edit(page, IDC_BENCH_COUNT_P), "134217728");
  QTest::mouseClick(page->GetRadioButton(IDC_BENCH_MODE_CT), Qt::LeftButton);
  ASSERT_FALSE(Edit(page, IDC_BENCH_COUNT_P)->isEnabled());
  EXPECT_FALSE(page->UpdateData(true));
  EXPECT_EQ(TakeMessages(), std::vector<QString>{Range(1, 134217727)});
  // The radio step before it has run: the mode is CT now.
  EXPECT_EQ(page->Type(), BENCH_CT);
  EXPECT_EQ(page->CountP(), 134217728u) << "the field keeps the value that failed";
}

TEST_F(BenchPageTest, TheFirstFailingStepStopsTheRestAndEarlierFieldsKeepTheirNewValues) {
  CBenchPage* page = NewPage();
  // Step order: threads, tests, sync, calculations, seconds, mode, primes.
  Type(Edit(page, IDC_BENCH_THREAD), "7");
  Type(Edit(page, IDC_BENCH_LOOP), "9");
  QTest::mouseClick(page->GetCheckBox(IDC_BENCH_SYNC), Qt::LeftButton);
  QTest::mouseClick(page->GetRadioButton(IDC_BENCH_MODE_TC), Qt::LeftButton);
  Type(Edit(page, IDC_BENCH_COUNT_T), "30");
  page->ApplyMode(BENCH_CT);  // so that the failing edit takes input and the focus
  Type(Edit(page, IDC_BENCH_COUNT_C), "0");

  EXPECT_FALSE(page->UpdateData(true));
  EXPECT_EQ(TakeMessages(), std::vector<QString>{Range(1, 2147483647)});
  EXPECT_EQ(m_host->focusWidget(), Edit(page, IDC_BENCH_COUNT_C));
  EXPECT_EQ(page->Thread(), 7u);
  EXPECT_EQ(page->Loop(), 9u);
  EXPECT_EQ(page->Sync(), 1);
  EXPECT_EQ(page->CountC(), 0u);
  EXPECT_EQ(page->CountT(), 60u) << "steps after the failure do not run";
  EXPECT_EQ(page->Type(), BENCH_CT);
}

TEST_F(BenchPageTest, ProgressFieldsShowCountsAndUnwrappedHours) {
  CBenchPage* page = NewPage();
  const std::pair<uint32_t, const char*> cases[] = {{359999, "00:05:59"},
                                                    {359999999, "99:59:59"},
                                                    {360000000, "100:00:00"},
                                                    {4294967295u, "1193:02:47"}};
  for (const auto& [ms, shown] : cases) {
    page->ShowProgress(4294967295u, 77, ms, 3723456);
    EXPECT_EQ(Text(page, IDC_BENCH_ELAPSED), QString::fromLatin1(shown));
    EXPECT_EQ(Text(page, IDC_BENCH_TOTAL), QStringLiteral("01:02:03")) << "no hundredths";
    page->ShowProgress(1, 2, 0, ms);
    EXPECT_EQ(Text(page, IDC_BENCH_TOTAL), QString::fromLatin1(shown));
  }
  page->ShowProgress(4294967295u, 77, 0, 0);
  EXPECT_EQ(Text(page, IDC_BENCH_CALCULATIONS), QStringLiteral("4294967295"));
  EXPECT_EQ(Text(page, IDC_BENCH_PRIMES), QStringLiteral("77"));
}

TEST_F(BenchPageTest, LogLinesOfARun) {
  CBenchPage* page = NewPage();
  page->AppendSeparator();
  EXPECT_EQ(page->GetLogText(), QString()) << "the first run writes no empty line";
  page->AppendLog("テスト: PT1000-B512-T4-S\r\n");
  page->AppendTestResult(100000, 1234, 3723456);
  page->AppendTestResult(7, 0, 359999);
  page->AppendScore(4294967295u);
  page->AppendSeparator();
  page->AppendLog("テスト: TC60-B256-T2\r\n");
  page->AppendLog("中止しました。\r\n");
  EXPECT_EQ(page->GetLogText(),
            QStringLiteral("テスト: PT1000-B512-T4-S\r\n"
                           "計算回数: 100000 回 (素数の数: 1234 個) / 経過時間: 01:02:03.45\r\n"
                           "計算回数: 7 回 (素数の数: 0 個) / 経過時間: 00:05:59.99\r\n"
                           "スコア: 4294967295\r\n"
                           "\r\n"
                           "テスト: TC60-B256-T2\r\n"
                           "中止しました。\r\n"));
  EXPECT_EQ(Log(page)->document()->blockCount(), 8);
}

// The log after lines first .. last, each "line N" and a line break.
QString Lines(int first, int last) {
  QString text;
  for (int i = first; i <= last; ++i) text += QStringLiteral("line %1\r\n").arg(i);
  return text;
}

TEST_F(BenchPageTest, TheLogKeepsItsLast100DisplayLines) {
  CBenchPage* page = NewPage();
  for (int i = 0; i < 100; ++i) page->AppendLog(QStringLiteral("line %1\r\n").arg(i));
  EXPECT_EQ(DisplayLineCount(Log(page)), 101) << "100 lines and the empty one after them";
  EXPECT_EQ(page->GetLogText(), Lines(0, 99));

  page->AppendLog("line 100\r\n");
  EXPECT_EQ(page->GetLogText(), Lines(1, 100));
  for (int i = 101; i < 150; ++i) page->AppendLog(QStringLiteral("line %1\r\n").arg(i));
  EXPECT_EQ(page->GetLogText(), Lines(50, 149));
  EXPECT_EQ(DisplayLineCount(Log(page)), 101);

  // A text without a final break joins the last line; the window still moves.
  page->AppendLog("tail");
  EXPECT_EQ(page->GetLogText(), Lines(51, 149) + "tail");
}

TEST_F(BenchPageTest, AWrappedLineCountsOncePerDisplayLine) {
  CBenchPage* page = NewPage();
  const QString longLine = QString("計算回数: 100000 回 ").repeated(12) + "\r\n";
  page->AppendLog(longLine);
  const int wrapped = DisplayLineCount(Log(page)) - 1;
  ASSERT_GE(wrapped, 3) << "the line must wrap for this case to mean anything";

  // Short lines until the box displays exactly 101 lines: nothing dropped yet.
  for (int i = 0; i < 100 - wrapped; ++i) page->AppendLog(QStringLiteral("line %1\r\n").arg(i));
  EXPECT_EQ(DisplayLineCount(Log(page)), 101);
  EXPECT_TRUE(page->GetLogText().startsWith(longLine));
  page->AppendLog("next\r\n");
  EXPECT_EQ(page->GetLogText(), Lines(0, 99 - wrapped) + "next\r\n")
      << "the wrapped line went as a whole";
}

TEST_F(BenchPageTest, TheLogCountsDisplayLinesWhileThePageIsHidden) {
  const QString longLine = QString("計算回数: 100000 回 ").repeated(12) + "\r\n";
  CBenchPage hidden;
  ASSERT_TRUE(hidden.Create(m_host.get()));
  hidden.AppendLog(longLine);
  CBenchPage* shown = NewPage();
  shown->AppendLog(longLine);
  EXPECT_EQ(DisplayLineCount(Log(&hidden)), DisplayLineCount(Log(shown)));
  EXPECT_GE(DisplayLineCount(Log(&hidden)), 4);
}

TEST_F(BenchPageTest, AppendingLeavesTheCaretAtTheEndInView) {
  CBenchPage* page = NewPage();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
  for (int i = 0; i < 140; ++i) {
    page->AppendTestResult(uint32_t(i), 1, 1000);
    // The user clicking into the log moves the caret; the next line puts it back.
    if (i == 120) Log(page)->setTextCursor(QTextCursor(Log(page)->document()));
  }
  QTextCursor caret = Log(page)->textCursor();
  EXPECT_FALSE(caret.hasSelection());
  EXPECT_EQ(caret.position(), Log(page)->document()->characterCount() - 1);
  QScrollBar* bar = Log(page)->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(Log(page)->cursorRect().bottom() <= Log(page)->viewport()->height());
}

TEST_F(BenchPageTest, CopyPutsTheWholeLogOnTheClipboardAndKeepsItSelected) {
  CBenchPage* page = NewPage();
  page->AppendLog("テスト: CT100000-B256-T4\r\n");
  page->AppendScore(123);
  QApplication::clipboard()->setText("old");
  // A partial selection first: Copy takes the whole log nonetheless.
  QTextCursor part(Log(page)->document());
  part.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
  Log(page)->setTextCursor(part);

  QTest::mouseClick(page->GetPushButton(IDC_BENCH_COPY), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("テスト: CT100000-B256-T4\nスコア: 123\n"));
  EXPECT_EQ(Log(page)->textCursor().selectedText().size(),
            Log(page)->document()->characterCount() - 1);
  EXPECT_EQ(page->GetLogText(), QStringLiteral("テスト: CT100000-B256-T4\r\nスコア: 123\r\n"));
}

TEST_F(BenchPageTest, ClearEmptiesTheLogAndTheNextRunStartsWithoutAnEmptyLine) {
  CBenchPage* page = NewPage();
  page->AppendScore(5);
  QTest::mouseClick(page->GetPushButton(IDC_BENCH_CLEAR), Qt::LeftButton);
  EXPECT_EQ(page->GetLogText(), QString());
  page->AppendSeparator();
  page->AppendLog("テスト: CT1-B0-T1\r\n");
  EXPECT_EQ(page->GetLogText(), QStringLiteral("テスト: CT1-B0-T1\r\n"));
}

TEST_F(BenchPageTest, EnterInTheLogStaysThereAndEnterOrEscElsewhereDoNothing) {
  QDialog window;
  QPushButton run("実行", &window);
  run.setDefault(true);
  QSignalSpy runs(&run, &QPushButton::clicked);
  auto* page = new CBenchPage;
  ASSERT_TRUE(page->Create(&window));
  page->show();
  window.show();
  page->AppendScore(9);
  Type(Edit(page, IDC_BENCH_LOOP), "1025");  // an exchange would complain

  QTest::keyClick(Log(page), Qt::Key_Return);
  QTest::keyClick(Log(page), Qt::Key_Enter, Qt::KeypadModifier);
  for (int id : {IDC_BENCH_THREAD, IDC_BENCH_LOOP, IDC_BENCH_COUNT_C}) {
    QTest::keyClick(Edit(page, id), Qt::Key_Return);
    QTest::keyClick(Edit(page, id), Qt::Key_Escape);
  }
  QTest::keyClick(page->GetRadioButton(IDC_BENCH_MODE_CT), Qt::Key_Return);
  QTest::keyClick(page->GetCheckBox(IDC_BENCH_SYNC), Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(runs.count(), 0);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(page->GetLogText(), QStringLiteral("スコア: 9\r\n")) << "the read-only log is unchanged";
}

}  // namespace
