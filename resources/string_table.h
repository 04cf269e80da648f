// The string table: every numbered text of the program, in UTF-8.
#pragma once

enum : int {
  IDS_ABOUTBOX = 101,             // "バージョン情報(&A)..."
  IDS_TAB_SEARCH = 103,           // "検索"
  IDS_TAB_BENCH = 104,            // "ベンチマーク"
  IDS_ABORTED = 107,              // "中止しました。"
  IDS_FILE_OPEN_FAILED = 109,     // "ファイルを開けませんでした。"
  IDS_OVERFLOW = 110,             // "カウント値がオーバーフローしました。"
  IDS_TEST_HEADER = 111,          // "テスト: "
  IDS_SCORE = 112,                // "スコア: "
  IDS_CALCULATIONS = 113,         // "計算回数: "
  IDS_TIMES_PRIMES = 114,         // " 回 (素数の数: "
  IDS_PIECES_ELAPSED = 115,       // " 個) / 経過時間: "
  IDS_JOB_START_FAILED = 120,     // "ジョブを開始できませんでした。"
  IDS_FILE_WRITE_FAILED = 121,    // "ファイルに書き込めませんでした。"
  // Messages of the data exchange.
  IDS_DDX_POSITIVE_INTEGER = 201, // "正の整数を入力してください。"
  IDS_DDX_INTEGER_RANGE = 202,    // "%1 から %2 までの整数を入力してください。"
  IDS_DDX_MAX_CHARS = 203,        // "%1 文字以内で入力してください。"
};

// The text with that id, UTF-8; "" for an id the table does not hold.
const char* LoadStringResource(int id);
