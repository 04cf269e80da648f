// The four dialog templates against their layout tables: every control with
// its id, kind, text or items, place, size and style, in tab order.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resources/dialog_template.h"

namespace {

using K = ControlKind;

// Style bits that the tables below give; group starts and horizontal
// scrolling are checked on their own.
constexpr unsigned kTabledStyles = STYLE_DIGITS_ONLY | STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED |
                                   STYLE_MULTI_LINE | STYLE_WORD_WRAP | STYLE_VSCROLL |
                                   STYLE_AUTO_VSCROLL;

// A text that the layout leaves to the program (the maker's notice).
const char* const kAnyText = nullptr;

// One row of the layout tables. Rows are matched to the template's controls by position, not by
// id, so their order is part of what is tested and a new control needs its row at the same index.
struct ExpectedControl {
  int id;
  ControlKind kind;
  // Null means that the wording is left open, while "" demands an empty text.
  const char* text;
  // Filled for drop-down lists; the other rows give an empty list, which demands that the control
  // has no items.
  std::vector<const char*> items;
  // In the template's own units, compared as they stand without conversion to pixels.
  int x, y, width, height;
  // Holds only bits from kTabledStyles. The actual style is masked with that set before comparing,
  // so a bit outside it written here could never match.
  unsigned style;
};

// One whole dialog: its frame data and its controls in template order. It serves as the test
// parameter and is copied by the test framework; the text pointers stay valid in the copies
// because they point to string literals.
struct ExpectedTemplate {
  int id;
  const char* caption;
  int width, height;
  bool child;
  bool minimizeBox;
  std::vector<ExpectedControl> controls;
};

// Builds the tables at the first call and returns the same object afterwards, so they are ready
// whenever the suite asks for its parameters, independent of the order in which other static
// objects are set up.
const std::vector<ExpectedTemplate>& Expected() {
  // Each spin row comes right after its edit and starts at the edit's right edge: 1021 has x 45
  // and width 50, so 1022 starts at 95. When an edit is moved or resized, its spin's row has to
  // change with it.
  static const std::vector<ExpectedTemplate> templates = {
      {IDD_ABOUTBOX, "バージョン情報", 163, 79, false, false, {
      {IDC_STATIC, K::Icon, "", {}, 10, 15, 20, 20, STYLE_NONE},
      {IDC_STATIC, K::Label, "Zentrovar", {}, 40, 10, 119, 8, STYLE_NONE},
      {1047, K::Label, "", {}, 40, 20, 118, 10, STYLE_NONE},
      {IDC_STATIC, K::Label, kAnyText, {}, 40, 35, 119, 15, STYLE_NONE},
      {1, K::DefaultPushButton, "OK", {}, 57, 60, 50, 14, STYLE_NONE},
      }},
      {IDD_MAIN, "Zentrovar", 249, 339, false, true, {
      {1000, K::TabControl, "", {}, 5, 5, 240, 310, STYLE_NONE},
      {1054, K::CheckBox, "ｽｸﾘｰﾝｾｰﾊﾞｰOFF", {}, 5, 320, 65, 14, STYLE_NONE},
      {1001, K::DefaultPushButton, "実行", {}, 85, 320, 50, 14, STYLE_NONE},
      {1002, K::PushButton, "中止", {}, 141, 320, 50, 14, STYLE_NONE},
      {1003, K::PushButton, "閉じる", {}, 195, 320, 50, 14, STYLE_NONE},
      }},
      {IDD_SEARCH_PAGE, "", 235, 296, true, false, {
      {IDC_STATIC, K::GroupBox, "範囲", {}, 5, 5, 225, 55, STYLE_NONE},
      {IDC_STATIC, K::Label, "開始値 :", {}, 15, 20, 25, 14, STYLE_RIGHT_ALIGNED},
      {1020, K::Edit, "", {}, 45, 20, 180, 14, STYLE_DIGITS_ONLY},
      {IDC_STATIC, K::Label, "個数 :", {}, 15, 40, 25, 14, STYLE_RIGHT_ALIGNED},
      {1021, K::Edit, "", {}, 45, 40, 50, 14, STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED},
      {1022, K::Spin, "", {}, 95, 40, 9, 14, STYLE_NONE},
      {IDC_STATIC, K::Label, "個", {}, 100, 40, 8, 14, STYLE_NONE},
      {1048, K::CheckBox, "奇数のみ", {}, 115, 40, 40, 14, STYLE_NONE},
      {IDC_STATIC, K::GroupBox, "出力", {}, 5, 65, 225, 35, STYLE_NONE},
      {1029, K::DropDownList, "", {"なし", "表示", "ファイル(新規)", "ファイル(追加)"}, 10, 80, 55, 55, STYLE_NONE},
      {1025, K::Edit, "", {}, 70, 80, 100, 14, STYLE_READ_ONLY},
      {1026, K::PushButton, "参照...", {}, 175, 80, 50, 14, STYLE_NONE},
      {IDC_STATIC, K::GroupBox, "詳細", {}, 5, 105, 225, 35, STYLE_NONE},
      {IDC_STATIC, K::Label, "スレッド数 :", {}, 10, 120, 35, 14, STYLE_RIGHT_ALIGNED},
      {1027, K::Edit, "", {}, 50, 120, 40, 14, STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED},
      {1028, K::Spin, "", {}, 90, 120, 9, 14, STYLE_NONE},
      {IDC_STATIC, K::Label, "判定精度 :", {}, 100, 120, 35, 14, STYLE_RIGHT_ALIGNED},
      {1046, K::DropDownList, "", {"低", "中", "高"}, 140, 120, 48, 50, STYLE_NONE},
      {IDC_STATIC, K::SunkenLine, "", {}, 0, 145, 235, 1, STYLE_NONE},
      {IDC_STATIC, K::Label, "計算回数 :", {}, 5, 150, 35, 14, STYLE_RIGHT_ALIGNED},
      {1030, K::Edit, "", {}, 45, 150, 50, 14, STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED},
      {IDC_STATIC, K::Label, "素数の数 :", {}, 5, 170, 35, 14, STYLE_RIGHT_ALIGNED},
      {1031, K::Edit, "", {}, 45, 170, 50, 14, STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED},
      {IDC_STATIC, K::Label, "経過時間 :", {}, 150, 150, 35, 14, STYLE_RIGHT_ALIGNED},
      {1032, K::Edit, "", {}, 190, 150, 40, 14, STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED},
      {1033, K::Edit, "", {}, 5, 190, 225, 100, STYLE_READ_ONLY | STYLE_MULTI_LINE | STYLE_WORD_WRAP | STYLE_VSCROLL},
      }},
      {IDD_BENCH_PAGE, "", 235, 296, true, false, {
      {IDC_STATIC, K::GroupBox, "テスト", {}, 5, 5, 140, 145, STYLE_NONE},
      {1040, K::RadioButton, "一定の計算に要する時間", {}, 10, 20, 85, 14, STYLE_NONE},
      {1042, K::Label, "計算回数 :", {}, 40, 35, 40, 14, STYLE_RIGHT_ALIGNED},
      {1004, K::Edit, "", {}, 85, 35, 40, 14, STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED},
      {1005, K::Spin, "", {}, 125, 35, 9, 14, STYLE_NONE},
      {1043, K::Label, "回", {}, 130, 35, 10, 14, STYLE_NONE},
      {1049, K::RadioButton, "一定数の素数の発見に要する時間", {}, 10, 55, 115, 14, STYLE_NONE},
      {1050, K::Label, "素数の数 :", {}, 35, 71, 45, 14, STYLE_RIGHT_ALIGNED},
      {1051, K::Edit, "", {}, 85, 71, 40, 14, STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED},
      {1052, K::Spin, "", {}, 125, 71, 9, 14, STYLE_NONE},
      {1053, K::Label, "個", {}, 130, 71, 10, 14, STYLE_NONE},
      {1041, K::RadioButton, "一定時間内の計算回数", {}, 10, 90, 85, 14, STYLE_NONE},
      {1044, K::Label, "計測時間 :", {}, 40, 105, 40, 14, STYLE_RIGHT_ALIGNED},
      {1038, K::Edit, "", {}, 85, 105, 40, 14, STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED},
      {1039, K::Spin, "", {}, 125, 105, 9, 14, STYLE_NONE},
      {1045, K::Label, "秒", {}, 130, 105, 10, 14, STYLE_NONE},
      {IDC_STATIC, K::Label, "テスト回数(0は無制限) :", {}, 10, 130, 70, 14, STYLE_RIGHT_ALIGNED},
      {1010, K::Edit, "", {}, 85, 130, 40, 14, STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED},
      {1011, K::Spin, "", {}, 125, 130, 9, 14, STYLE_NONE},
      {IDC_STATIC, K::Label, "回", {}, 130, 130, 10, 14, STYLE_NONE},
      {IDC_STATIC, K::GroupBox, "詳細", {}, 150, 5, 80, 145, STYLE_NONE},
      {IDC_STATIC, K::Label, "開始ビット数 :", {}, 155, 20, 45, 14, STYLE_NONE},
      {1055, K::DropDownList, "", {"0", "256", "512", "768", "1024"}, 185, 35, 40, 60, STYLE_NONE},
      {IDC_STATIC, K::Label, "スレッド数 :", {}, 155, 55, 40, 14, STYLE_NONE},
      {1006, K::Edit, "", {}, 185, 70, 40, 14, STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED},
      {1007, K::Spin, "", {}, 225, 70, 9, 14, STYLE_NONE},
      {1035, K::CheckBox, "同期", {}, 155, 90, 25, 14, STYLE_NONE},
      {IDC_STATIC, K::SunkenLine, "", {}, 0, 155, 235, 1, STYLE_NONE},
      {IDC_STATIC, K::Label, "計算回数 :", {}, 5, 160, 35, 14, STYLE_RIGHT_ALIGNED},
      {1014, K::Edit, "", {}, 45, 160, 50, 14, STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED},
      {IDC_STATIC, K::Label, "素数の数 :", {}, 5, 180, 35, 14, STYLE_RIGHT_ALIGNED},
      {1015, K::Edit, "", {}, 45, 180, 50, 14, STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED},
      {IDC_STATIC, K::Label, "経過時間 :", {}, 150, 160, 35, 14, STYLE_RIGHT_ALIGNED},
      {1017, K::Edit, "", {}, 190, 160, 40, 14, STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED},
      {IDC_STATIC, K::Label, "合計時間 :", {}, 150, 179, 35, 14, STYLE_RIGHT_ALIGNED},
      {1037, K::Edit, "", {}, 190, 179, 40, 14, STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED},
      {1016, K::Edit, "", {}, 5, 200, 225, 70, STYLE_READ_ONLY | STYLE_MULTI_LINE | STYLE_WORD_WRAP | STYLE_VSCROLL | STYLE_AUTO_VSCROLL},
      {1018, K::PushButton, "コピー", {}, 125, 275, 50, 14, STYLE_NONE},
      {1019, K::PushButton, "クリア", {}, 181, 275, 50, 14, STYLE_NONE},
      }},
  };
  return templates;
}

// The parameter is the whole expected table rather than an id, so each test has the wanted values
// at hand and looks up the real template by the table's id.
class DialogTemplateTest : public ::testing::TestWithParam<ExpectedTemplate> {};

TEST_P(DialogTemplateTest, DialogHasItsCaptionFontAndSize) {
  const ExpectedTemplate& expected = GetParam();
  const DialogTemplate* dialog = FindDialogTemplate(expected.id);
  ASSERT_NE(dialog, nullptr);
  // Confirms that the lookup gave the record that itself carries the requested id.
  EXPECT_EQ(dialog->id, expected.id);
  EXPECT_STREQ(dialog->caption, expected.caption);
  // The comparison is byte for byte, so the full-width letters in the face name matter; the same
  // name in ordinary ASCII letters would not match. Face and point size are written here and not
  // in the tables because all the templates must share them.
  EXPECT_STREQ(dialog->fontFace, "ＭＳ Ｐゴシック");
  EXPECT_EQ(dialog->pointSize, 9);
  EXPECT_EQ(dialog->width, expected.width);
  EXPECT_EQ(dialog->height, expected.height);
  EXPECT_EQ(dialog->child, expected.child);
  EXPECT_EQ(dialog->minimizeBox, expected.minimizeBox);
}

// Walks both lists in step. Checks whose failure would make a later access invalid are ASSERTs and
// end the test, while plain value differences are EXPECTs, so one run reports all wrong fields of
// a control.
TEST_P(DialogTemplateTest, EveryControlInTemplateOrder) {
  const ExpectedTemplate& expected = GetParam();
  const DialogTemplate* dialog = FindDialogTemplate(expected.id);
  ASSERT_NE(dialog, nullptr);
  // The loop uses one index for both lists, so a shorter template would otherwise be read past its
  // end.
  ASSERT_EQ(dialog->controls.size(), expected.controls.size());
  for (size_t i = 0; i < expected.controls.size(); ++i) {
    const ExpectedControl& want = expected.controls[i];
    const ControlTemplate& got = dialog->controls[i];
    // The index is included because an id alone cannot tell the IDC_STATIC controls apart.
    SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(want.id));
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.kind, want.kind);
    // A control without a text must carry "" and not null; strchr below also needs a real string.
    ASSERT_NE(got.text, nullptr);
    // This compares pointers, not contents. The marker is null and the other rows hold literals,
    // so a row with "" still goes to the exact comparison. For the open text only a line break is
    // required.
    if (want.text == kAnyText) {
      EXPECT_NE(std::strchr(got.text, '\n'), nullptr) << "two lines";
    } else {
      EXPECT_STREQ(got.text, want.text);
    }
    // Equal counts are needed before the items are compared by index.
    ASSERT_EQ(got.items.size(), want.items.size());
    for (size_t k = 0; k < want.items.size(); ++k) EXPECT_STREQ(got.items[k], want.items[k]);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    // The mask drops bits that have their own tests. Control 1020, for example, also scrolls
    // sideways, but its row lists only the digits style.
    EXPECT_EQ(got.style & kTabledStyles, want.style);
  }
}

// Lookups by id, such as IndexOf below, can give only one control, so a repeated id would hide the
// later one. The set's insert reports false in its second member when the id is already there.
TEST_P(DialogTemplateTest, ControlIdsAreUnique) {
  const DialogTemplate* dialog = FindDialogTemplate(GetParam().id);
  ASSERT_NE(dialog, nullptr);
  std::set<int> seen;
  for (const ControlTemplate& control : dialog->controls) {
    if (control.id == IDC_STATIC) continue;
    EXPECT_TRUE(seen.insert(control.id).second) << "id " << control.id << " twice";
  }
}

// The link between a spin and its edit is checked by order alone: the control just before a spin
// must be an edit, as 1021 is before 1022. Putting a label between the two would fail here.
TEST_P(DialogTemplateTest, SpinsFollowAnEdit) {
  const DialogTemplate* dialog = FindDialogTemplate(GetParam().id);
  ASSERT_NE(dialog, nullptr);
  for (size_t i = 0; i < dialog->controls.size(); ++i) {
    if (dialog->controls[i].kind != K::Spin) continue;
    // The index is unsigned, so for a spin in first place i - 1 would wrap round to a huge number.
    ASSERT_GT(i, 0u);
    EXPECT_EQ(dialog->controls[i - 1].kind, K::Edit) << "spin " << dialog->controls[i].id;
  }
}

INSTANTIATE_TEST_SUITE_P(AllTemplates, DialogTemplateTest, ::testing::ValuesIn(Expected()),
                         [](const ::testing::TestParamInfo<ExpectedTemplate>& info) {
                           // Names the cases by template id instead of by index. Test names must
                           // be unique and may hold only letters, digits and underscores, so ids
                           // have to be distinct and not negative.
                           return "Template" + std::to_string(info.param.id);
                         });

// The position of the control with that id in its template; -1 when absent.
int IndexOf(const DialogTemplate& dialog, int id) {
  // The first match wins, so this is meant for ids that occur once; IDC_STATIC would give just the
  // first such control.
  for (size_t i = 0; i < dialog.controls.size(); ++i) {
    if (dialog.controls[i].id == id) return int(i);
  }
  return -1;
}

// A group runs from a control with the group-start bit up to the next one that has it. The test
// takes the first mode button as the start and the check box 1035 as the start of the next group,
// and requires that no control between them has the bit.
TEST(DialogTemplateGroups, ModeButtonsFormOneGroupUpToTheSyncCheckBox) {
  const DialogTemplate* bench = FindDialogTemplate(IDD_BENCH_PAGE);
  ASSERT_NE(bench, nullptr);
  // In the bench table 1040 stands at index 1 and 1035 at index 26, so the loop below covers
  // indexes 1 to 25.
  const int first = IndexOf(*bench, 1040);
  const int end = IndexOf(*bench, 1035);
  // IndexOf gives -1 for an absent id, which must not be used as an index; the next check covers
  // the end as well, since it must be greater than first.
  ASSERT_GE(first, 0);
  ASSERT_GT(end, first);
  EXPECT_TRUE(bench->controls[first].style & STYLE_GROUP_START);
  EXPECT_TRUE(bench->controls[end].style & STYLE_GROUP_START);
  std::vector<int> radios;
  for (int i = first; i < end; ++i) {
    // The first button is the one control in the range that has to carry the bit.
    if (i > first) {
      EXPECT_FALSE(bench->controls[i].style & STYLE_GROUP_START) << "index " << i;
    }
    if (bench->controls[i].kind == K::RadioButton) radios.push_back(bench->controls[i].id);
  }
  // This is template order, not numeric order: 1049 stands between 1040 and 1041.
  EXPECT_EQ(radios, (std::vector<int>{1040, 1049, 1041}));
}

// Goes through every control of the four dialogs, so the bit is required on control 1020 of the
// search page and forbidden on all the others.
TEST(DialogTemplateGroups, OnlyTheStartValueScrollsSideways) {
  for (int id : {IDD_ABOUTBOX, IDD_MAIN, IDD_SEARCH_PAGE, IDD_BENCH_PAGE}) {
    const DialogTemplate* dialog = FindDialogTemplate(id);
    ASSERT_NE(dialog, nullptr);
    for (const ControlTemplate& control : dialog->controls) {
      const bool wanted = id == IDD_SEARCH_PAGE && control.id == 1020;
      EXPECT_EQ((control.style & STYLE_AUTO_HSCROLL) != 0, wanted) << "control " << control.id;
    }
  }
}

TEST(DialogTemplateLookup, UnknownIdsHaveNoTemplate) {
  // Some of these numbers are in use for other things, 1 as a button id and 101 as a text number,
  // and still must not find a template.
  for (int id : {0, 1, 101, 128, 131, -1}) EXPECT_EQ(FindDialogTemplate(id), nullptr) << id;
}

}  // namespace
