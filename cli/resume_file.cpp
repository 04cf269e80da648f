/*
 * Finds where an output file can be continued, and trims it there. ReadResumePoint only reads: it
 * scans the file once in blocks, then checks the last two complete lines against the plan.
 * RemoveCutLine does the one change, using the keptBytes that scan stored.
 */
#include "cli/resume_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/candidate_range.h"

namespace {

bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A line without its "\n" and the "\r" before it.
std::string LineText(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

bool ReadResumePoint(const std::string& path, const SearchOptions& options,
                     const SearchPlan& plan, ResumePoint* point, std::string* error) {
  *point = ResumePoint();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    if (errno == ENOENT) return true;
    *error = std::strerror(errno);
    return false;
  }
  // One pass: the primes of the part, the last two complete lines and the
  // bytes after the last line end.
  const SearchPlanBounds bounds(options, plan);
  std::string previous, last, current;
  bool haveLast = false, havePrevious = false;
  uint64_t offset = 0;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        current += buffer[i];
        continue;
      }
      previous.swap(last);
      havePrevious = haveLast;
      last = LineText(current);
      haveLast = true;
      current.clear();
      // For "7\n11\n1" this ends at 5; the file has 6 bytes, so cutBytes becomes 1.
      point->keptBytes = offset + i + 1;
      if (IsDigits(last) && bounds.Contains(last)) ++point->primesKept;
    }
    offset += n;
  }
  // Taken before fclose, after which the stream may no longer be queried.
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    *error = "読み込みに失敗しました";
    return false;
  }
  point->cutBytes = offset - point->keptBytes;
  // An unended first line lands here too: fromStart stays true and all its bytes count as cut.
  if (!haveLast) return true;
  if (!IsDigits(last)) {
    *error = "最後の行が 10 進数の数ではありません";
    return false;
  }
  if (!bounds.Contains(last)) {
    *error = "最後の行 " + last + " はこの検索の範囲の数ではありません";
    return false;
  }
  // Equal lines are refused as well; a file with one complete line skips this check.
  if (havePrevious && IsDigits(previous) && CompareDecimal(previous, last) >= 0) {
    *error = "最後の 2 行が小さい順ではありません";
    return false;
  }
  point->fromStart = false;
  point->lastPrime = last;
  return true;
}

// truncate would lengthen a file shorter than keptBytes with zero bytes, so point must describe
// the file as it is now.
bool RemoveCutLine(const std::string& path, const ResumePoint& point, std::string* error) {
  if (truncate(path.c_str(), static_cast<off_t>(point.keptBytes)) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  return true;
}
