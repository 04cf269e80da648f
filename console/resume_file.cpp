#include "console/resume_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "bignum/bignum.h"
#include "console/candidate_range.h"
#include "console/regular_file.h"
#include "console/terminal_text.h"
#include "jobs/job_limits.h"
#include "output/line_text.h"
#include "words/mw_from_bignum.h"
#include "words/mw_prime.h"

namespace {

// The end of the file read at once: room for a cut line and two whole ones.
constexpr std::size_t TAIL_BYTES = 4096;
// The blocks of the line count.
constexpr std::size_t COUNT_BLOCK_BYTES = 1 << 20;

bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// What a write cut short leaves of a prime's line: some of its digits,
// perhaps its "\r", shorter than the longest line.
bool IsCutPrimeLine(std::string text) {
  if (text.back() == '\r') text.pop_back();
  return IsDigits(text) && text.size() <= CandidateMaxText().size();
}

// cutBefore: text is the end of a longer line.
std::string Quoted(const std::string& text, bool cutBefore = false) {
  return "'" + std::string(cutBefore ? "…" : "") + TerminalText(text) + "'";
}

// A line of the tail: whether all of it is in the tail, whether it ended in
// "\r\n", and its text without the line end.
struct TailLine {
  bool whole = false;  // its beginning is in the tail (or the file's)
  bool crlf = false;
  std::string text;
};

// The line that ends with the "\n" at end of tail, which starts at file
// offset tailStart.
TailLine LineEndingAt(const std::string& tail, std::size_t end, uint64_t tailStart) {
  TailLine line;
  const std::size_t before = end == 0 ? std::string::npos : tail.rfind('\n', end - 1);
  const std::size_t begin = before == std::string::npos ? 0 : before + 1;
  line.whole = before != std::string::npos || tailStart == 0;
  line.text = tail.substr(begin, end - begin);
  line.crlf = !line.text.empty() && line.text.back() == '\r';
  if (line.crlf) line.text.pop_back();
  return line;
}

bool ReadTail(int fd, uint64_t size, uint64_t* tailStart, std::string* tail) {
  *tailStart = size > TAIL_BYTES ? size - TAIL_BYTES : 0;
  tail->resize(static_cast<std::size_t>(size - *tailStart));
  std::size_t done = 0;
  while (done < tail->size()) {
    const ssize_t n = pread(fd, &(*tail)[done], tail->size() - done,
                            static_cast<off_t>(*tailStart + done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // the file shrank under us
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The line feeds in bytes [0, end) of fd, counted in large blocks with an
// interrupt check between them. 0 when done, else errno, or -1 when
// interrupted.
int CountLineFeeds(int fd, uint64_t end, InterruptCheck interrupted, uint64_t* count) {
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<char> block(COUNT_BLOCK_BYTES);
  *count = 0;
  for (uint64_t offset = 0; offset < end;) {
    if (interrupted != nullptr && interrupted()) return -1;
    // A hole of a sparse file holds no line feed: the next data, if any.
    const off_t data = lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;
    if (data > static_cast<off_t>(offset)) {
      offset = static_cast<uint64_t>(data);
      continue;
    }
    const std::size_t want = static_cast<std::size_t>(
        end - offset < block.size() ? end - offset : block.size());
    const ssize_t n = pread(fd, block.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // the file shrank under us
    *count += CountLines(block.data(), static_cast<std::size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

// Whether digits (a number of the run, without leading zeros) is prime, as
// the search decides it: exactly below the words' exact bound, by rounds
// Miller-Rabin rounds with random bases above it.
bool IsPrimeText(const std::string& digits, int rounds) {
  BigNum value;
  if (bn_from_decimal(&value, digits.c_str(), MW_MAX_WORDS * 64) != BN_OK) return false;
  uint64_t words[MW_MAX_WORDS];
  const int used = mw_from_bignum(words, &value);
  return mw_is_prime(words, used, rounds, MwRandomSource{bn_rand16, nullptr}) != 0;
}

// The checks of the last lines, on the tail alone. False with the message.
bool CheckTail(const std::string& tail, uint64_t tailStart, const SearchPlanBounds& bounds,
               int rounds, ResumePoint* point, std::string* error) {
  const std::size_t lastFeed = tail.rfind('\n');
  const std::size_t cutBegin = lastFeed == std::string::npos ? 0 : lastFeed + 1;
  const std::string cut = tail.substr(cutBegin);
  const bool cutWhole = lastFeed != std::string::npos || tailStart == 0;
  if (!cut.empty() && (!cutWhole || !IsCutPrimeLine(cut))) {
    *error = "行末のない最後の行 " + Quoted(cut) +
             (cutWhole ? "" : " (" + std::to_string(TAIL_BYTES) + " バイトを超えます)") +
             " は途中で切れた素数の行ではありません";
    return false;
  }
  point->cutBytes = cut.size();
  point->keptBytes = tailStart + cutBegin;
  if (lastFeed == std::string::npos) return true;  // no complete line
  const TailLine last = LineEndingAt(tail, lastFeed, tailStart);
  if (!last.whole || last.text.size() > CandidateMaxText().size()) {
    *error = "最後の行 " + Quoted(last.text, !last.whole) + " は長すぎて (" +
             std::to_string(CandidateMaxText().size()) +
             " 文字を超えます)、この検索の範囲の数ではありません";
    return false;
  }
  if (!IsDigits(last.text)) {
    *error = "最後の行が 10 進数の数ではありません: " + Quoted(last.text);
    return false;
  }
  if (last.text.size() > 1 && last.text[0] == '0') {
    *error = "最後の行 " + last.text + " は先頭に 0 があり、この検索が書く形ではありません";
    return false;
  }
  if (!bounds.Contains(last.text)) {
    *error = "最後の行 " + last.text + " はこの検索の範囲の数ではありません";
    return false;
  }
  if (!IsPrimeText(last.text, rounds)) {
    *error = "最後の行 " + last.text + " は素数ではありません";
    return false;
  }
  const std::size_t lastBegin = lastFeed - last.text.size() - (last.crlf ? 1 : 0);
  if (lastBegin > 0) {
    const TailLine previous = LineEndingAt(tail, lastBegin - 1, tailStart);
    if (previous.whole && IsDigits(previous.text)) {
      if (CompareDecimal(previous.text, last.text) >= 0) {
        *error = "最後の 2 行が小さい順ではありません";
        return false;
      }
      if (previous.crlf != last.crlf) {
        *error = "最後の 2 行の行末 (CR LF と LF) が異なります";
        return false;
      }
    }
  }
  point->fromStart = false;
  point->lastPrime = last.text;
  point->lineEnd = last.crlf ? "\r\n" : "\n";
  return true;
}

}  // namespace

ResumeStatus ReadResumePoint(const std::string& path, const SearchOptions& options,
                             const SearchPlan& plan, ResumePoint* point, std::string* error,
                             InterruptCheck interrupted) {
  *point = ResumePoint();
  const int fd = OpenRegularFileForReading(path, error);
  if (fd < 0) return errno == ENOENT ? RESUME_OK : RESUME_UNREADABLE;
  struct stat status;
  uint64_t tailStart = 0;
  std::string tail;
  ResumeStatus result = RESUME_OK;
  if (fstat(fd, &status) != 0 ||
      !ReadTail(fd, static_cast<uint64_t>(status.st_size), &tailStart, &tail)) {
    *error = std::string("読み込みに失敗しました (") + std::strerror(errno) + ")";
    result = RESUME_UNREADABLE;
  } else if (!CheckTail(tail, tailStart, SearchPlanBounds(options, plan),
                        options.accuracy + SEARCH_ROUNDS_BASE, point, error)) {
    result = RESUME_REFUSED;
  } else {
    const int counted = CountLineFeeds(fd, point->keptBytes, interrupted, &point->primesKept);
    if (counted < 0) {
      result = RESUME_INTERRUPTED;
    } else if (counted > 0) {
      *error = std::string("読み込みに失敗しました (") + std::strerror(counted) + ")";
      result = RESUME_UNREADABLE;
    }
  }
  close(fd);
  if (result != RESUME_OK) *point = ResumePoint();
  return result;
}

ResumeStatus ResumeFromFile(const std::string& path, const SearchOptions& options,
                            SearchPlan* plan, ResumePoint* point, EarlierShare* earlier,
                            std::string* message, std::string* notice,
                            InterruptCheck interrupted) {
  notice->clear();
  const ResumeStatus status = ReadResumePoint(path, options, *plan, point, message, interrupted);
  if (status != RESUME_OK) return status;
  if (!point->fromStart && !ResumeSearchPlan(options, point->lastPrime, plan, message)) {
    return RESUME_REFUSED;
  }
  if (point->cutBytes > 0) {
    if (truncate(path.c_str(), static_cast<off_t>(point->keptBytes)) != 0) {
      *message = std::strerror(errno);
      return RESUME_UNREADABLE;
    }
    *notice = "途中で切れた最後の行 (" + std::to_string(point->cutBytes) + " バイト) を削除しました";
  }
  earlier->resumedAfter = point->lastPrime;
  earlier->calculations = plan->skipped;
  earlier->primes = point->primesKept;
  return RESUME_OK;
}
