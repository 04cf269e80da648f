// The four dialogs of the program as data. Positions and sizes are dialog
// units; controls stand in template order, which is also the tab order.
#include "resources/dialog_template.h"

namespace {

// The letters of this face name are full-width characters, so an ASCII spelling would be a
// different string. Like the captions below, it has to reach the program as UTF-8.
constexpr const char* kDialogFont = "ＭＳ Ｐゴシック";
constexpr int kDialogPointSize = 9;

using K = ControlKind;

// Edits that take a plain number typed from the keyboard.
constexpr unsigned kNumberEdit = STYLE_DIGITS_ONLY | STYLE_RIGHT_ALIGNED;
// Edits that only show a progress figure.
constexpr unsigned kFigureEdit = STYLE_READ_ONLY | STYLE_RIGHT_ALIGNED;
// Read-only boxes of several lines that wrap and scroll.
constexpr unsigned kTextBox = STYLE_MULTI_LINE | STYLE_READ_ONLY | STYLE_WORD_WRAP | STYLE_VSCROLL;

// The label 1047 is empty here because CAboutDlg fills it with the version line through its data
// exchange; changing the id means changing it there too.
DialogTemplate AboutBoxTemplate() {
  // The values are positional: id, caption, font, point size, width, height, child, controls,
  // minimizeBox. Swapping two numbers still compiles, so check the order against DialogTemplate
  // when editing.
  return {IDD_ABOUTBOX, "バージョン情報", kDialogFont, kDialogPointSize, 163, 79, false,
          {
              {IDC_STATIC, K::Icon, "", {}, 10, 15, 20, 20, STYLE_GROUP_START},
              {IDC_STATIC, K::Label, "Zentrovar", {}, 40, 10, 119, 8, STYLE_NONE},
              {1047, K::Label, "", {}, 40, 20, 118, 10, STYLE_NONE},
              {IDC_STATIC, K::Label, "Copyright (C) Quillmar\nAll rights reserved.", {}, 40, 35, 119, 15,
               STYLE_NONE},
              {1, K::DefaultPushButton, "OK", {}, 57, 60, 50, 14, STYLE_NONE},
          },
          false};
}

// The frame around the two pages. The tab control covers 240 by 310 units, which leaves room for a
// page of 235 by 296 and the tab row; enlarging a page means enlarging the tab control, moving the
// bottom row at y 320 and raising the dialog height of 339. The closing true gives this dialog the
// minimize button.
DialogTemplate MainTemplate() {
  return {IDD_MAIN, "Zentrovar", kDialogFont, kDialogPointSize, 249, 339, false,
          {
              {1000, K::TabControl, "", {}, 5, 5, 240, 310, STYLE_GROUP_START},
              {1054, K::CheckBox, "ｽｸﾘｰﾝｾｰﾊﾞｰOFF", {}, 5, 320, 65, 14, STYLE_NONE},
              {1001, K::DefaultPushButton, "実行", {}, 85, 320, 50, 14, STYLE_NONE},
              {1002, K::PushButton, "中止", {}, 141, 320, 50, 14, STYLE_NONE},
              {1003, K::PushButton, "閉じる", {}, 195, 320, 50, 14, STYLE_NONE},
          },
          true};
}

// Child page with the search settings above the separator line at y 145 and the progress figures
// and text box below it. Controls with IDC_STATIC share the id -1, so an id lookup cannot tell
// them apart; a control that code must reach needs its own number. The start value 1020 scrolls
// sideways instead of using kNumberEdit, since a 1024-bit number runs to 309 decimal digits.
DialogTemplate SearchPageTemplate() {
  // Each Spin must directly follow its edit, because it attaches to the control before it. Edit
  // 1021 ends at 45 + 50 = 95 and spin 1022 is listed from 95 to 104, across the label at 100;
  // CUpDown::SetBuddy moves such a control inside the edit's right edge, which clears the label.
  // Drop-down heights count the opened list, so 1029 reaches y 135 on paper without covering the
  // group below while closed.
  return {IDD_SEARCH_PAGE, "", kDialogFont, kDialogPointSize, 235, 296, true,
          {
              {IDC_STATIC, K::GroupBox, "範囲", {}, 5, 5, 225, 55, STYLE_GROUP_START},
              {IDC_STATIC, K::Label, "開始値 :", {}, 15, 20, 25, 14, STYLE_RIGHT_ALIGNED},
              {1020, K::Edit, "", {}, 45, 20, 180, 14, STYLE_DIGITS_ONLY | STYLE_AUTO_HSCROLL},
              {IDC_STATIC, K::Label, "個数 :", {}, 15, 40, 25, 14, STYLE_RIGHT_ALIGNED},
              {1021, K::Edit, "", {}, 45, 40, 50, 14, kNumberEdit},
              {1022, K::Spin, "", {}, 95, 40, 9, 14, STYLE_NONE},
              {IDC_STATIC, K::Label, "個", {}, 100, 40, 8, 14, STYLE_NONE},
              {1048, K::CheckBox, "奇数のみ", {}, 115, 40, 40, 14, STYLE_NONE},
              {IDC_STATIC, K::GroupBox, "出力", {}, 5, 65, 225, 35, STYLE_NONE},
              {1029, K::DropDownList, "", {"なし", "表示", "ファイル(新規)", "ファイル(追加)"}, 10, 80, 55, 55,
               STYLE_NONE},
              {1025, K::Edit, "", {}, 70, 80, 100, 14, STYLE_READ_ONLY},
              {1026, K::PushButton, "参照...", {}, 175, 80, 50, 14, STYLE_NONE},
              {IDC_STATIC, K::GroupBox, "詳細", {}, 5, 105, 225, 35, STYLE_NONE},
              {IDC_STATIC, K::Label, "スレッド数 :", {}, 10, 120, 35, 14, STYLE_RIGHT_ALIGNED},
              {1027, K::Edit, "", {}, 50, 120, 40, 14, kNumberEdit},
              {1028, K::Spin, "", {}, 90, 120, 9, 14, STYLE_NONE},
              {IDC_STATIC, K::Label, "判定精度 :", {}, 100, 120, 35, 14, STYLE_RIGHT_ALIGNED},
              {1046, K::DropDownList, "", {"低", "中", "高"}, 140, 120, 48, 50, STYLE_NONE},
              {IDC_STATIC, K::SunkenLine, "", {}, 0, 145, 235, 1, STYLE_NONE},
              {IDC_STATIC, K::Label, "計算回数 :", {}, 5, 150, 35, 14, STYLE_RIGHT_ALIGNED},
              {1030, K::Edit, "", {}, 45, 150, 50, 14, kFigureEdit},
              {IDC_STATIC, K::Label, "素数の数 :", {}, 5, 170, 35, 14, STYLE_RIGHT_ALIGNED},
              {1031, K::Edit, "", {}, 45, 170, 50, 14, kFigureEdit},
              {IDC_STATIC, K::Label, "経過時間 :", {}, 150, 150, 35, 14, STYLE_RIGHT_ALIGNED},
              {1032, K::Edit, "", {}, 190, 150, 40, 14, kFigureEdit},
              {1033, K::Edit, "", {}, 5, 190, 225, 100, kTextBox},
          }};
}

// Child page with three timing modes, each a radio button followed by its own label, edit, spin
// and unit. The radio buttons stand in the order 1040, 1049, 1041, so their position in the group
// does not follow their ids.
DialogTemplate BenchPageTemplate() {
  // A control with STYLE_GROUP_START placed between the radio buttons would split their group and
  // let two modes be chosen at once. The caption beside edit 1010 offers 0 as "no limit", so a
  // range for spin 1011 has to include 0. With no value after the controls, minimizeBox keeps its
  // default of false.
  return {IDD_BENCH_PAGE, "", kDialogFont, kDialogPointSize, 235, 296, true,
          {
              {IDC_STATIC, K::GroupBox, "テスト", {}, 5, 5, 140, 145, STYLE_GROUP_START},
              // The three mode buttons form one group, up to the check box 1035.
              {1040, K::RadioButton, "一定の計算に要する時間", {}, 10, 20, 85, 14, STYLE_GROUP_START},
              {1042, K::Label, "計算回数 :", {}, 40, 35, 40, 14, STYLE_RIGHT_ALIGNED},
              {1004, K::Edit, "", {}, 85, 35, 40, 14, kNumberEdit},
              {1005, K::Spin, "", {}, 125, 35, 9, 14, STYLE_NONE},
              {1043, K::Label, "回", {}, 130, 35, 10, 14, STYLE_NONE},
              {1049, K::RadioButton, "一定数の素数の発見に要する時間", {}, 10, 55, 115, 14, STYLE_NONE},
              {1050, K::Label, "素数の数 :", {}, 35, 71, 45, 14, STYLE_RIGHT_ALIGNED},
              {1051, K::Edit, "", {}, 85, 71, 40, 14, kNumberEdit},
              {1052, K::Spin, "", {}, 125, 71, 9, 14, STYLE_NONE},
              {1053, K::Label, "個", {}, 130, 71, 10, 14, STYLE_NONE},
              {1041, K::RadioButton, "一定時間内の計算回数", {}, 10, 90, 85, 14, STYLE_NONE},
              {1044, K::Label, "計測時間 :", {}, 40, 105, 40, 14, STYLE_RIGHT_ALIGNED},
              {1038, K::Edit, "", {}, 85, 105, 40, 14, kNumberEdit},
              {1039, K::Spin, "", {}, 125, 105, 9, 14, STYLE_NONE},
              {1045, K::Label, "秒", {}, 130, 105, 10, 14, STYLE_NONE},
              {IDC_STATIC, K::Label, "テスト回数(0は無制限) :", {}, 10, 130, 70, 14, STYLE_RIGHT_ALIGNED},
              {1010, K::Edit, "", {}, 85, 130, 40, 14, kNumberEdit},
              {1011, K::Spin, "", {}, 125, 130, 9, 14, STYLE_NONE},
              {IDC_STATIC, K::Label, "回", {}, 130, 130, 10, 14, STYLE_NONE},
              {IDC_STATIC, K::GroupBox, "詳細", {}, 150, 5, 80, 145, STYLE_NONE},
              {IDC_STATIC, K::Label, "開始ビット数 :", {}, 155, 20, 45, 14, STYLE_NONE},
              {1055, K::DropDownList, "", {"0", "256", "512", "768", "1024"}, 185, 35, 40, 60, STYLE_NONE},
              {IDC_STATIC, K::Label, "スレッド数 :", {}, 155, 55, 40, 14, STYLE_NONE},
              {1006, K::Edit, "", {}, 185, 70, 40, 14, kNumberEdit},
              {1007, K::Spin, "", {}, 225, 70, 9, 14, STYLE_NONE},
              {1035, K::CheckBox, "同期", {}, 155, 90, 25, 14, STYLE_GROUP_START},
              {IDC_STATIC, K::SunkenLine, "", {}, 0, 155, 235, 1, STYLE_NONE},
              {IDC_STATIC, K::Label, "計算回数 :", {}, 5, 160, 35, 14, STYLE_RIGHT_ALIGNED},
              {1014, K::Edit, "", {}, 45, 160, 50, 14, kFigureEdit},
              {IDC_STATIC, K::Label, "素数の数 :", {}, 5, 180, 35, 14, STYLE_RIGHT_ALIGNED},
              {1015, K::Edit, "", {}, 45, 180, 50, 14, kFigureEdit},
              {IDC_STATIC, K::Label, "経過時間 :", {}, 150, 160, 35, 14, STYLE_RIGHT_ALIGNED},
              {1017, K::Edit, "", {}, 190, 160, 40, 14, kFigureEdit},
              {IDC_STATIC, K::Label, "合計時間 :", {}, 150, 179, 35, 14, STYLE_RIGHT_ALIGNED},
              {1037, K::Edit, "", {}, 190, 179, 40, 14, kFigureEdit},
              {1016, K::Edit, "", {}, 5, 200, 225, 70, kTextBox | STYLE_AUTO_VSCROLL},
              {1018, K::PushButton, "コピー", {}, 125, 275, 50, 14, STYLE_NONE},
              {1019, K::PushButton, "クリア", {}, 181, 275, 50, 14, STYLE_NONE},
          }};
}

}  // namespace

// The result points into a static table: it stays valid until the program exits, and the caller
// must not delete it.
const DialogTemplate* FindDialogTemplate(int id) {
  // Built once, on the first call, so later calls return the same addresses. A new template must
  // be listed here as well, or its id yields null.
  static const DialogTemplate kTemplates[] = {AboutBoxTemplate(), MainTemplate(), SearchPageTemplate(),
                                              BenchPageTemplate()};
  for (const DialogTemplate& dialog : kTemplates) {
    if (dialog.id == id) return &dialog;
  }
  // Reached for ids that name no dialog, such as 128, which is the icon.
  return nullptr;
}
