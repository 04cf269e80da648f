// The texts that a finished or running job shows: progress times, the lines
// of the benchmark log and the end lines of a job. The window's pages and the
// command-line front end both build their output with these, so the two
// print the same bytes. All texts are UTF-8; a line ends in "\r\n", as the
// window's boxes hold it.
#pragma once

#include <cstdint>
#include <string>

// "%02lu:%02u:%02u": hours (not wrapped at 24), minutes, seconds of ms,
// every division truncating. 3723456 -> "01:02:03", 360000000 -> "100:00:00".
std::string FormatElapsed(uint32_t ms);

// FormatElapsed with ".%02u" hundredths: 3723456 -> "01:02:03.45".
std::string FormatElapsedHundredths(uint32_t ms);

// The header line of a benchmark run: "テスト: " and
// "%s%u-B%u-T%u%s" of the mode code ("CT", "PT", "TC", "?" for any other
// mode), the target, the start bits, the threads and "-S" when sync is
// non-zero; then "\r\n". The number of tests does not appear.
std::string FormatTestHeader(int mode, uint32_t target, uint32_t bits, uint32_t threads,
                             int sync);

// The log line of one finished test:
// "計算回数: 100000 回 (素数の数: 1234 個) / 経過時間: 01:02:03.45\r\n".
std::string FormatTestResult(uint32_t calculations, uint32_t primes, uint32_t ms);

// "スコア: %lu\r\n".
std::string FormatScore(uint32_t score);

// "中止しました。\r\n": added after an aborted job.
std::string FormatAbortLine();

// "カウント値がオーバーフローしました。\r\n": added when a counter needed
// more than 32 bits.
std::string FormatOverflowLine();
