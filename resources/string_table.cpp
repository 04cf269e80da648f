/*
 * Finds a numbered text by scanning a constant table; the result points to a string literal, so it
 * is never null, stays valid for the whole run and must not be freed.
 */
#include "resources/string_table.h"

#include <cstddef>

namespace {

struct StringEntry {
  int id;
  const char* text;
};

// Placeholders such as %1 are returned as they stand, for the caller to fill in.
constexpr StringEntry kStrings[] = {
    {IDS_ABOUTBOX, "バージョン情報(&A)..."},
    {IDS_TAB_SEARCH, "検索"},
    {IDS_TAB_BENCH, "ベンチマーク"},
    {IDS_ABORTED, "中止しました。"},
    {IDS_FILE_OPEN_FAILED, "ファイルを開けませんでした。"},
    {IDS_OVERFLOW, "カウント値がオーバーフローしました。"},
    {IDS_TEST_HEADER, "テスト: "},
    {IDS_SCORE, "スコア: "},
    {IDS_CALCULATIONS, "計算回数: "},
    {IDS_TIMES_PRIMES, " 回 (素数の数: "},
    {IDS_PIECES_ELAPSED, " 個) / 経過時間: "},
    {IDS_JOB_START_FAILED, "ジョブを開始できませんでした。"},
    {IDS_FILE_WRITE_FAILED, "ファイルに書き込めませんでした。"},
    {IDS_DDX_POSITIVE_INTEGER, "正の整数を入力してください。"},
    {IDS_DDX_INTEGER_RANGE, "%1 から %2 までの整数を入力してください。"},
    {IDS_DDX_MAX_CHARS, "%1 文字以内で入力してください。"},
};

}  // namespace

const char* LoadStringResource(int id) {
  for (const StringEntry& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  return "";
}
