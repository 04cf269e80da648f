// The Search page with real widgets: its settings with their defaults and
// ranges, the data exchange in its order with its messages, the progress
// fields, the result box, Browse and the keys Enter and Esc.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "jobs/job_limits.h"
#include "pages/page_control_ids.h"
#include "pages/save_file_dialog.h"
#include "pages/search_page.h"
#include "platform/qt/edit.h"
#include "platform/qt/multi_line_edit.h"
#include "platform/qt/profile.h"
#include "platform/qt/up_down.h"
#include "page_fixture.h"

namespace {

// The cases compare whole strings, so these must match the page's messages character for
// character. kPositive answers a text that does not read as an unsigned number, such as "" or
// "-1"; the two range texts answer a number that was read but lies outside its bounds.
const QString kCountRange = QStringLiteral("1 から 2147483647 までの整数を入力してください。");
const QString kThreadRange = QStringLiteral("1 から 100 までの整数を入力してください。");
const QString kPositive = QStringLiteral("正の整数を入力してください。");
const QString kTooLong = QStringLiteral("308 文字以内で入力してください。");

class SearchPageTest : public PageFixture {
 protected:
  void TearDown() override {
    // The Browse cases install handlers that capture their local variables by reference. Those are
    // gone once the case body ends, so the handler is dropped here before the base class destroys
    // the host and its pages.
    SetSaveFileDialogHandler({});
    PageFixture::TearDown();
  }

  // A page created and shown in the host window; the host owns it.
  CSearchPage* NewPage() {
    auto* page = new CSearchPage;
    Host(page);
    return page;
  }
  static CEdit* Edit(CSearchPage* page, int id) { return page->GetEdit(id); }
  static QString Text(CSearchPage* page, int id) { return page->GetDlgItemText(id); }
};

TEST_F(SearchPageTest, FirstStartShowsTheDefaults) {
  CSearchPage* page = NewPage();
  EXPECT_EQ(page->StartValue(), QStringLiteral("2"));
  EXPECT_EQ(page->Count(), 100000u);
  EXPECT_EQ(page->OddOnly(), 1);
  EXPECT_EQ(page->File(), QString());
  // The expected thread count is asked of the same function the settings default comes from, so
  // the case does not depend on the machine it runs on.
  EXPECT_EQ(page->Thread(), DefaultThreadCount());
  EXPECT_EQ(page->Accuracy(), 0);
  EXPECT_EQ(page->GetOutputMode(), OUTPUT_DISPLAY);

  EXPECT_EQ(Text(page, IDC_SEARCH_START), QStringLiteral("2"));
  EXPECT_EQ(Text(page, IDC_SEARCH_COUNT), QStringLiteral("100000"));
  EXPECT_TRUE(page->GetCheckBox(IDC_SEARCH_ODD_ONLY)->isChecked());
  EXPECT_EQ(page->GetComboBox(IDC_SEARCH_OUTPUT)->currentText(), QStringLiteral("表示"));
  EXPECT_EQ(Text(page, IDC_SEARCH_THREAD), QString::number(DefaultThreadCount()));
  EXPECT_EQ(page->GetComboBox(IDC_SEARCH_ACCURACY)->currentText(), QStringLiteral("低"));
  EXPECT_EQ(Text(page, IDC_SEARCH_CALCULATIONS), QStringLiteral("0"));
  EXPECT_EQ(Text(page, IDC_SEARCH_PRIMES), QStringLiteral("0"));
  EXPECT_EQ(Text(page, IDC_SEARCH_ELAPSED), QStringLiteral("00:00:00"));
  EXPECT_TRUE(TakeMessages().empty());

  int min = 0, max = 0;
  page->GetUpDown(IDC_SEARCH_COUNT_SPIN)->GetRange32(&min, &max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 2147483647);
  page->GetUpDown(IDC_SEARCH_THREAD_SPIN)->GetRange32(&min, &max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 100);
  // This limit holds for typing; kTooLong names the same 308 for texts that get in another way.
  EXPECT_EQ(Edit(page, IDC_SEARCH_START)->GetLimitText(), 308);
}

TEST_F(SearchPageTest, FieldsBeforeCreationAreEmpty) {
  // The constructor alone does not load the settings: the number fields are 0 and the accuracy is
  // -1, the index of a list without a selection. The defaults 100000 and 2 appear with Create.
  CSearchPage page;
  EXPECT_EQ(page.StartValue(), QString());
  EXPECT_EQ(page.Count(), 0u);
  EXPECT_EQ(page.OddOnly(), 0);
  EXPECT_EQ(page.Thread(), 0u);
  EXPECT_EQ(page.Accuracy(), -1);
}

TEST_F(SearchPageTest, InputsSurviveTheNextStart) {
  CSearchPage* page = NewPage();
  Type(Edit(page, IDC_SEARCH_START), "1000000007");
  Type(Edit(page, IDC_SEARCH_COUNT), "250");
  // The box starts checked, so one click clears it and 0 is the value expected in the store.
  QTest::mouseClick(page->GetCheckBox(IDC_SEARCH_ODD_ONLY), Qt::LeftButton);
  page->GetComboBox(IDC_SEARCH_OUTPUT)->setCurrentIndex(OUTPUT_FILE_APPEND);
  Edit(page, IDC_SEARCH_FILE)->setText("/tmp/primes.log");
  Type(Edit(page, IDC_SEARCH_THREAD), "3");
  page->GetComboBox(IDC_SEARCH_ACCURACY)->setCurrentIndex(2);
  // Moves the controls' contents into the page's fields. Without this step the destructor would
  // save the old numbers, since it writes the fields and not the edits.
  ASSERT_TRUE(page->UpdateData(true));
  // Deleting the page saves its settings and also takes it out of the host's children, so TearDown
  // does not destroy it a second time.
  delete page;

  // The fallbacks "?" and -9 are values this case does not store, so a missing entry cannot pass
  // for a saved one.
  EXPECT_EQ(GetProfileString("Search", "StartValue", "?"), QStringLiteral("1000000007"));
  EXPECT_EQ(GetProfileInt("Search", "Count", -9), 250);
  EXPECT_EQ(GetProfileInt("Search", "OddOnly", -9), 0);
  EXPECT_EQ(GetProfileInt("Search", "Output", -9), 3);
  EXPECT_EQ(GetProfileString("Search", "File", "?"), QStringLiteral("/tmp/primes.log"));
  EXPECT_EQ(GetProfileInt("Search", "Thread", -9), 3);
  EXPECT_EQ(GetProfileInt("Search", "Accuracy", -9), 2);

  // The second page reads the same store, which stands for the next start of the program.
  CSearchPage* again = NewPage();
  EXPECT_EQ(Text(again, IDC_SEARCH_START), QStringLiteral("1000000007"));
  EXPECT_EQ(Text(again, IDC_SEARCH_COUNT), QStringLiteral("250"));
  EXPECT_FALSE(again->GetCheckBox(IDC_SEARCH_ODD_ONLY)->isChecked());
  EXPECT_EQ(again->GetOutputMode(), OUTPUT_FILE_APPEND);
  EXPECT_EQ(Text(again, IDC_SEARCH_FILE), QStringLiteral("/tmp/primes.log"));
  EXPECT_EQ(Text(again, IDC_SEARCH_THREAD), QStringLiteral("3"));
  EXPECT_EQ(again->GetComboBox(IDC_SEARCH_ACCURACY)->currentText(), QStringLiteral("高"));
}

TEST_F(SearchPageTest, SavedFieldsAreThoseOfTheLastGoodExchangeButTheOutputIsTheList) {
  CSearchPage* page = NewPage();
  Type(Edit(page, IDC_SEARCH_COUNT), "77");
  ASSERT_TRUE(page->UpdateData(true));
  Type(Edit(page, IDC_SEARCH_COUNT), "88");  // never exchanged
  // The output has no exchanged field behind it: saving asks the list itself, so the cleared
  // selection is stored as -1. The count typed as 88 is lost, because the field still holds 77.
  page->GetComboBox(IDC_SEARCH_OUTPUT)->setCurrentIndex(-1);
  delete page;
  EXPECT_EQ(GetProfileInt("Search", "Count", -9), 77);
  EXPECT_EQ(GetProfileInt("Search", "Output", -9), -1);
}

TEST_F(SearchPageTest, SettingsAreWrittenOnceWhenTheWindowEnds) {
  CSearchPage* page = NewPage();
  page->DestroyWindow();
  EXPECT_EQ(GetProfileInt("Search", "Count", -9), 100000);
  // A marker that differs from the page's count: a second save by the destructor would put 100000
  // back over the 5.
  WriteProfileInt("Search", "Count", 5);
  delete page;
  EXPECT_EQ(GetProfileInt("Search", "Count", -9), 5) << "the destructor must not save again";

  // A page whose window was never created has nothing to write.
  ClearSettings();
  delete new CSearchPage;
  // The fallback -9 shows that the entry is still absent. Saving fields that were never loaded
  // would have stored a count of 0.
  EXPECT_EQ(GetProfileInt("Search", "Count", -9), -9);
}

TEST_F(SearchPageTest, StoredValuesOutOfRangeGiveTheDefaults) {
  struct Case {
    const char* key;
    int stored;
  };
  const Case cases[] = {{"Count", 0},  {"Count", -1},    {"OddOnly", 2}, {"Output", 4},
                        {"Output", -1}, {"Thread", 0},   {"Thread", 101}, {"Accuracy", 3},
                        {"Accuracy", -1}};
  for (const Case& c : cases) {
    // The page of the previous round saved its settings when it went out of scope, so the store
    // must be emptied for this round to have a single bad entry.
    ClearSettings();
    WriteProfileInt("Search", c.key, c.stored);
    CSearchPage page;
    ASSERT_TRUE(page.Create(m_host.get()));
    // All settings are checked in each round, not just the bad one, to show that one refused entry
    // leaves the others at their defaults.
    EXPECT_EQ(page.Count(), 100000u) << c.key << "=" << c.stored;
    EXPECT_EQ(page.OddOnly(), 1) << c.key << "=" << c.stored;
    EXPECT_EQ(page.GetComboBox(IDC_SEARCH_OUTPUT)->currentText(), QStringLiteral("表示"))
        << c.key << "=" << c.stored;
    EXPECT_EQ(page.Thread(), DefaultThreadCount()) << c.key << "=" << c.stored;
    EXPECT_EQ(page.GetComboBox(IDC_SEARCH_ACCURACY)->currentText(), QStringLiteral("低"))
        << c.key << "=" << c.stored;
  }
  EXPECT_TRUE(TakeMessages().empty()) << "defaults stand in without a message";
}

TEST_F(SearchPageTest, RangeBoundsAreAccepted) {
  // The stored entries sit on a bound of their range: the maximum for count, thread and accuracy,
  // the minimum 0 for the output.
  WriteProfileInt("Search", "Count", 2147483647);
  WriteProfileInt("Search", "Thread", 100);
  WriteProfileInt("Search", "Output", 0);
  WriteProfileInt("Search", "Accuracy", 2);
  CSearchPage* page = NewPage();
  EXPECT_EQ(page->Count(), 2147483647u);
  EXPECT_EQ(page->Thread(), 100u);
  EXPECT_EQ(page->GetOutputMode(), OUTPUT_NONE);
  EXPECT_EQ(page->Accuracy(), 2);
}

TEST_F(SearchPageTest, ALongerStoredStartValueIsShownInFullAndRefusedAtTheNextExchange) {
  const QString digits400 = QString("1234567890").repeated(40);
  WriteProfileString("Search", "StartValue", digits400);
  CSearchPage* page = NewPage();
  // The limit of 308 does not cut a text set by the program, so all 400 digits appear, and loading
  // them raises no complaint until the next exchange.
  EXPECT_EQ(Text(page, IDC_SEARCH_START), digits400);
  EXPECT_EQ(page->StartValue(), digits400);

  EXPECT_FALSE(page->UpdateData(true));
  EXPECT_EQ(TakeMessages(), std::vector<QString>{kTooLong});
  // A refused field gets the focus and has its whole text selected, so that the user can type over
  // it at once.
  EXPECT_EQ(m_host->focusWidget(), Edit(page, IDC_SEARCH_START));
  EXPECT_EQ(Edit(page, IDC_SEARCH_START)->selectedText(), digits400);

  // Typing stops at 308 characters.
  Type(Edit(page, IDC_SEARCH_START), QString("9").repeated(310));
  EXPECT_EQ(Text(page, IDC_SEARCH_START), QString("9").repeated(308));
  EXPECT_TRUE(page->UpdateData(true));
  EXPECT_EQ(page->StartValue(), QString("9").repeated(308));
}

// One field's text at a time; the others keep their valid defaults.
struct ExchangeCase {
  const char* name;
  int id;
  QString text;
  QString message;  // empty: the exchange succeeds
  // Unsigned, because a refused count can still reach the field with values such as 2147483648
  // that do not fit a signed int.
  uint32_t value;   // the field after the exchange
};

TEST_F(SearchPageTest, ExchangeChecksEachNumberWithItsMessage) {
  // The last column shows two kinds of failure. A text that is no number leaves the field alone:
  // an empty count keeps 100000. A number outside the range is stored first and refused
  // afterwards: "0" leaves 0, and "99999999999" is held at 4294967295, the largest 32-bit value.
  const ExchangeCase cases[] = {
      {"empty count", IDC_SEARCH_COUNT, "", kPositive, 100000},
      {"count 0", IDC_SEARCH_COUNT, "0", kCountRange, 0},
      {"count with blanks", IDC_SEARCH_COUNT, " 12 ", "", 12},
      {"negative count", IDC_SEARCH_COUNT, "-1", kPositive, 100000},
      {"count of letters", IDC_SEARCH_COUNT, "abc", kPositive, 100000},
      {"count 1", IDC_SEARCH_COUNT, "1", "", 1},
      {"count at the maximum", IDC_SEARCH_COUNT, "2147483647", "", 2147483647},
      {"count past the maximum", IDC_SEARCH_COUNT, "2147483648", kCountRange, 2147483648u},
      {"count that saturates", IDC_SEARCH_COUNT, "99999999999", kCountRange, 4294967295u},
      // Only the first 31 characters are read: 30 zeros and the "1" of "12".
      {"count past 31 characters", IDC_SEARCH_COUNT, QString(30, '0') + "12", "", 1},
      {"thread 0", IDC_SEARCH_THREAD, "0", kThreadRange, 0},
      {"thread 1", IDC_SEARCH_THREAD, "1", "", 1},
      {"thread 100", IDC_SEARCH_THREAD, "100", "", 100},
      {"thread 101", IDC_SEARCH_THREAD, "101", kThreadRange, 101},
      {"empty thread", IDC_SEARCH_THREAD, "", kPositive, 4},
  };
  for (const ExchangeCase& c : cases) {
    ClearSettings();
    // A fixed thread count gives the "empty thread" case a known old value, 4, in place of a
    // default that may differ between machines.
    WriteProfileInt("Search", "Thread", 4);
    // The pointer deletes the page at the end of the round, before the host goes, so the page is
    // destroyed once and its widgets do not pile up in the host.
    std::unique_ptr<CSearchPage> page(NewPage());
    Type(Edit(page.get(), c.id), c.text);
    const bool ok = page->UpdateData(true);
    EXPECT_EQ(ok, c.message.isEmpty()) << c.name;
    const std::vector<QString> messages = TakeMessages();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(messages.empty()) << c.name;
    } else {
      EXPECT_EQ(messages, std::vector<QString>{c.message}) << c.name;
      // Asks the host for its focus child and not the application, because the latter has a focus
      // widget only while one of its windows is active.
      EXPECT_EQ(m_host->focusWidget(), Edit(page.get(), c.id)) << c.name;
      EXPECT_EQ(Edit(page.get(), c.id)->selectedText(), c.text) << c.name;
    }
    const uint32_t field = c.id == IDC_SEARCH_COUNT ? page->Count() : page->Thread();
    EXPECT_EQ(field, c.value) << c.name;
  }
}

TEST_F(SearchPageTest, TheFirstFailingStepStopsTheRestAndEarlierFieldsKeepTheirNewValues) {
  CSearchPage* page = NewPage();
  // Step order: file, count, start value, thread, accuracy, odd only.
  Edit(page, IDC_SEARCH_FILE)->setText("/tmp/new.log");
  Type(Edit(page, IDC_SEARCH_COUNT), "500");
  Type(Edit(page, IDC_SEARCH_START), "97");
  // The one bad input sits in the fourth step, so there are steps on both sides of the failure to
  // look at.
  Type(Edit(page, IDC_SEARCH_THREAD), "101");
  page->GetComboBox(IDC_SEARCH_ACCURACY)->setCurrentIndex(1);
  QTest::mouseClick(page->GetCheckBox(IDC_SEARCH_ODD_ONLY), Qt::LeftButton);

  EXPECT_FALSE(page->UpdateData(true));
  EXPECT_EQ(TakeMessages(), std::vector<QString>{kThreadRange}) << "one message only";
  EXPECT_EQ(page->File(), QStringLiteral("/tmp/new.log"));
  EXPECT_EQ(page->Count(), 500u);
  EXPECT_EQ(page->StartValue(), QStringLiteral("97"));
  // The thread step stores 101 before it checks the range, so the field holds the refused value
  // although the exchange failed.
  EXPECT_EQ(page->Thread(), 101u);
  EXPECT_EQ(page->Accuracy(), 0) << "steps after the failure do not run";
  EXPECT_EQ(page->OddOnly(), 1);

  // A count that fails first stops everything behind it.
  Type(Edit(page, IDC_SEARCH_COUNT), "");
  Type(Edit(page, IDC_SEARCH_START), "11");
  EXPECT_FALSE(page->UpdateData(true));
  EXPECT_EQ(TakeMessages(), std::vector<QString>{kPositive});
  // An empty count is no number, so the 500 of the earlier exchange stays. The start value comes
  // after the count and is not read: it remains 97 although the edit shows 11.
  EXPECT_EQ(page->Count(), 500u);
  EXPECT_EQ(page->StartValue(), QStringLiteral("97"));
  EXPECT_EQ(m_host->focusWidget(), Edit(page, IDC_SEARCH_COUNT));

  Type(Edit(page, IDC_SEARCH_COUNT), "600");
  Type(Edit(page, IDC_SEARCH_THREAD), "2");
  // With both numbers valid all the steps run, and the accuracy, the check box and the 11 typed
  // before the last failure reach their fields together.
  ASSERT_TRUE(page->UpdateData(true));
  EXPECT_EQ(page->Accuracy(), 1);
  EXPECT_EQ(page->OddOnly(), 0);
  EXPECT_EQ(page->StartValue(), QStringLiteral("11"));
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SearchPageTest, ProgressFieldsShowCountsAndUnwrappedHours) {
  CSearchPage* page = NewPage();
  struct Case {
    uint32_t ms;
    const char* shown;
  };
  // Milliseconds are cut off, not rounded: 359999 is 5 min 59.999 s and shows 00:05:59. Hours are
  // not wrapped at 24 or 100: 4294967295 ms is 4294967 s, which is 1193 h and 167 s, shown as
  // 1193:02:47.
  const Case cases[] = {{0, "00:00:00"},          {359999, "00:05:59"},
                        {3723456, "01:02:03"},    {359999999, "99:59:59"},
                        {360000000, "100:00:00"}, {4294967295u, "1193:02:47"}};
  for (const Case& c : cases) {
    // The largest 32-bit count checks that the field is written as unsigned; read as signed it
    // would show -1.
    page->ShowProgress(4294967295u, 1234, c.ms);
    EXPECT_EQ(Text(page, IDC_SEARCH_ELAPSED), QString::fromLatin1(c.shown)) << c.ms;
  }
  EXPECT_EQ(Text(page, IDC_SEARCH_CALCULATIONS), QStringLiteral("4294967295"));
  EXPECT_EQ(Text(page, IDC_SEARCH_PRIMES), QStringLiteral("1234"));
}

TEST_F(SearchPageTest, ResultTextComesBackAsItWasSet) {
  CSearchPage* page = NewPage();
  EXPECT_EQ(page->GetResultText(), QString());
  page->SetResultText("7");
  EXPECT_EQ(page->GetResultText(), QStringLiteral("7"));
  // What the end of an aborted search makes of it.
  page->SetResultText(page->GetResultText() + "\r\n" + "中止しました。\r\n");
  EXPECT_EQ(page->GetResultText(), QStringLiteral("7\r\n中止しました。\r\n"));
  CMultiLineEdit* box = page->GetMultiLineEdit(IDC_SEARCH_RESULT);
  EXPECT_EQ(box->document()->blockCount(), 3) << "two line breaks in the box";
  // The middle block must hold the bare message. A "\r" left in the box would show up here, or
  // double the break when the text is read back.
  EXPECT_EQ(box->document()->findBlockByNumber(1).text(), QStringLiteral("中止しました。"));
  page->SetResultText("");
  EXPECT_EQ(page->GetResultText(), QString());
}

TEST_F(SearchPageTest, BrowseAsksForASaveFileAndTakesTheChosenPath) {
  WriteProfileString("Search", "File", "/tmp/old.log");
  CSearchPage* page = NewPage();
  // The handler captures both variables by reference, so the case can inspect the requests and
  // change the answer between clicks. An empty answer plays the user cancelling the dialog.
  std::vector<SaveFileRequest> requests;
  QString answer;
  SetSaveFileDialogHandler([&](const SaveFileRequest& request) {
    requests.push_back(request);
    return answer;
  });

  QTest::mouseClick(page->GetPushButton(IDC_SEARCH_BROWSE), Qt::LeftButton);
  ASSERT_EQ(requests.size(), 1u);
  // The dialog starts from the path loaded from the settings, not from an empty name.
  EXPECT_EQ(requests[0].initialName, QStringLiteral("/tmp/old.log"));
  EXPECT_EQ(requests[0].defaultSuffix, QStringLiteral("log"));
  EXPECT_EQ(requests[0].nameFilters,
            (QStringList{"Log Files (*.log)", "Text Files (*.txt)", "All Files (*)"}));
  EXPECT_TRUE(requests[0].confirmOverwrite);
  EXPECT_EQ(page->File(), QStringLiteral("/tmp/old.log")) << "cancelled: nothing changes";
  EXPECT_EQ(Text(page, IDC_SEARCH_FILE), QStringLiteral("/tmp/old.log"));

  answer = "/tmp/chosen/primes.log";
  page->GetComboBox(IDC_SEARCH_OUTPUT)->setCurrentIndex(OUTPUT_NONE);
  // The second click reuses the handler, now with a path to return; the choice must reach both the
  // field and the edit.
  QTest::mouseClick(page->GetPushButton(IDC_SEARCH_BROWSE), Qt::LeftButton);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(page->File(), QStringLiteral("/tmp/chosen/primes.log"));
  EXPECT_EQ(Text(page, IDC_SEARCH_FILE), QStringLiteral("/tmp/chosen/primes.log"));
  EXPECT_EQ(page->GetOutputMode(), OUTPUT_NONE) << "Browse leaves the output choice alone";
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SearchPageTest, BrowseWithAnInvalidCountShowsItsMessageAndNoDialog) {
  CSearchPage* page = NewPage();
  int dialogs = 0;
  SetSaveFileDialogHandler([&](const SaveFileRequest&) {
    ++dialogs;
    return QStringLiteral("/tmp/x.log");
  });
  // Browse runs the exchange before it opens the dialog, so the count 0 raises its range message
  // and the handler is not reached.
  Type(Edit(page, IDC_SEARCH_COUNT), "0");
  QTest::mouseClick(page->GetPushButton(IDC_SEARCH_BROWSE), Qt::LeftButton);
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(TakeMessages(), std::vector<QString>{kCountRange});
  // The path the handler would have returned must not appear; the file field keeps the empty
  // default.
  EXPECT_EQ(page->File(), QString());
}

TEST_F(SearchPageTest, EnterAndEscInsideThePageDoNothing) {
  // The main window around the page, with a default button and Esc closing it.
  QDialog window;
  QPushButton run("実行", &window);
  // In a QDialog an unhandled Enter clicks the default button and an unhandled Esc closes the
  // window. Both would happen here if the page let the keys through.
  run.setDefault(true);
  QSignalSpy runs(&run, &QPushButton::clicked);
  auto* page = new CSearchPage;
  // The dialog becomes the page's parent and destroys it at the end of the case, while the
  // settings store still exists.
  ASSERT_TRUE(page->Create(&window));
  page->show();
  window.show();
  Type(Edit(page, IDC_SEARCH_COUNT), "0");  // an exchange would complain

  for (int id : {IDC_SEARCH_COUNT, IDC_SEARCH_START, IDC_SEARCH_THREAD}) {
    QTest::keyClick(Edit(page, id), Qt::Key_Return);
    // The keypad's Enter is a key code of its own in Qt, so it is tried beside Return.
    QTest::keyClick(Edit(page, id), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(Edit(page, id), Qt::Key_Escape);
  }
  // The result box and the check box handle keys differently from the number edits, so each gets
  // one of the two keys as well.
  QTest::keyClick(page->GetMultiLineEdit(IDC_SEARCH_RESULT), Qt::Key_Return);
  QTest::keyClick(page->GetCheckBox(IDC_SEARCH_ODD_ONLY), Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(runs.count(), 0);
  EXPECT_TRUE(TakeMessages().empty());
  // The edit shows 0 but the field still holds the default, which confirms that none of the keys
  // started an exchange.
  EXPECT_EQ(page->Count(), 100000u);
}

}  // namespace
