// The numbered texts, byte for byte, and the empty text for other numbers.
#include <gtest/gtest.h>

#include "resources/string_table.h"

namespace {

struct TextCase {
  int id;
  const char* text;
};

TEST(StringTableTest, EveryNumberedText) {
  const TextCase cases[] = {
      {101, "バージョン情報(&A)..."},
      {103, "検索"},
      {104, "ベンチマーク"},
      {107, "中止しました。"},
      {109, "ファイルを開けませんでした。"},
      {110, "カウント値がオーバーフローしました。"},
      {111, "テスト: "},
      {112, "スコア: "},
      {113, "計算回数: "},
      {114, " 回 (素数の数: "},
      {115, " 個) / 経過時間: "},
      {201, "正の整数を入力してください。"},
      {202, "%1 から %2 までの整数を入力してください。"},
      {203, "%1 文字以内で入力してください。"},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(LoadStringResource(c.id), c.text) << "text " << c.id;
}

TEST(StringTableTest, OtherNumbersGiveTheEmptyText) {
  // 57344 is the title entry that the program deliberately does not have.
  for (int id : {0, 100, 102, 105, 106, 108, 116, 128, 200, 204, 57344, -1}) {
    EXPECT_STREQ(LoadStringResource(id), "") << "id " << id;
  }
}

}  // namespace
