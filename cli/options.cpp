/*
 * Turns the argument list into a CommandLine. ParseCommandLine settles help and version first,
 * then picks a Read...Options function by the command word; that function pulls arguments one at a
 * time through an OptionReader and writes checked values into its part of the result. The first
 * failure is stored in the CommandLine itself, and the reader takes its state from there, so every
 * loop ends at the first error without extra checks. Rules that join several options are tested
 * after the loop, when the order in which they were typed no longer matters. Numbers that may be
 * expressions are evaluated to plain digits before their limits are applied.
 */
#include "cli/options.h"

#include <algorithm>
#include <cctype>

#include "cli/number_expression.h"
#include "cli/page_messages.h"
#include "cli/page_number.h"
#include "console/candidate_range.h"
#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "words/mw_kernels.h"

namespace {

// Messages for values that a page takes from a list or a check box, which
// cannot hold a bad value there.
constexpr const char* START_DIGITS_MESSAGE =
    "開始値を 10 進数の数字か整数の式 (1e9、2^64、10^18+3 など) で入力してください。";
// The position of a word is its accuracy number: Choice stores the index and AccuracyName looks it
// up again, so reordering the list changes the meaning of stored values.
const std::vector<const char*> ACCURACY_WORDS = {"low", "medium", "high"};
constexpr const char* ACCURACY_MESSAGE = "low, medium, high のいずれかを指定してください。";
constexpr const char* MODE_MESSAGE = "ct, pt, tc のいずれかを指定してください。";
constexpr const char* END_DIGITS_MESSAGE =
    "終了値を 2^1024 - 1 以下の 10 進数の数字か整数の式 (1e9、2^64、10^18+3 など) で入力して"
    "ください。";
constexpr const char* END_NOT_ABOVE_START_MESSAGE = "終了値は開始値より大きくしてください。";
constexpr const char* END_AND_COUNT_MESSAGE = "--end と --count は同時に指定できません";
// Spells out the bound that ReadPart takes from SEARCH_PART_MAX; the two have to change together.
constexpr const char* PART_MESSAGE = "K/N の形 (1 <= K <= N <= 100000) で指定してください。";
constexpr const char* RESUME_WITHOUT_APPEND_MESSAGE =
    "--resume には --append=FILE (中断した検索の出力ファイル) が必要です";
constexpr const char* REPORT_TO_OUTPUT_MESSAGE =
    "標準出力 (-) には素数が出ます。--none か --output=FILE とともに指定してください";
constexpr const char* BITS_MESSAGE = "0, 256, 512, 768, 1024 のいずれかを指定してください。";
constexpr const char* PROGRESS_MESSAGE = "auto, none, json のいずれかを指定してください。";
constexpr const char* NUMBER_MESSAGE =
    "0 から 2^1024 - 1 までの 10 進数の数字か整数の式 (1e9、2^64、10^18+3 など) で指定して"
    "ください。";
constexpr const char* THREAD_LIST_MESSAGE = "スレッド数をコンマで区切って指定してください (例: 1,2,4,8)。";
constexpr const char* KERNEL_MESSAGE =
    "portable, x86, adx, ifma, ifma-emulated のいずれかを指定してください。";

// One argument split into its option name and, for "--name=value", the value.
struct Argument {
  std::string name;
  // Tells "--name=" (a value is given and it is empty) from "--name" (the value is the next
  // argument); inlineValue is empty in both cases.
  bool hasInlineValue = false;
  std::string inlineValue;
};

// Splits at the first '=' and only when the text starts with "--": "--output=a=b" gives the name
// "--output" and the value "a=b", while "-x=1" and "a=b" stay whole as names.
Argument SplitArgument(const std::string& text) {
  Argument argument;
  const std::string::size_type equals = text.find('=');
  if (text.compare(0, 2, "--") == 0 && equals != std::string::npos) {
    argument.name = text.substr(0, equals);
    argument.hasInlineValue = true;
    argument.inlineValue = text.substr(equals + 1);
  } else {
    argument.name = text;
  }
  return argument;
}

std::string Lowercase(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which the
  // bytes of non-ASCII text are where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// An argument as a message quotes it: at most 40 bytes, then "...", so that
// a number of a million digits does not fill the terminal.
std::string Excerpt(const std::string& text) {
  constexpr std::string::size_type MAX_BYTES = 40;
  if (text.size() <= MAX_BYTES) return text;
  std::string::size_type cut = MAX_BYTES;
  // Not inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

// Walks the arguments of one command and records the first error.
class OptionReader {
 public:
  // Keeps a reference to args and a pointer to line without copying either, so both must outlive
  // the reader.
  OptionReader(const std::vector<std::string>& args, CommandLine* line)
      : m_args(args), m_line(line) {}

  // Moves to the next argument; false at the end of the list or once an error is recorded, which
  // is what stops the option loops. Only the first "--" is swallowed: a second one is an operand
  // like any other.
  bool Next() {
    if (Failed()) return false;
    if (!m_operandsOnly && m_index < m_args.size() && m_args[m_index] == "--") {
      m_operandsOnly = true;
      ++m_index;
    }
    if (m_index >= m_args.size()) return false;
    if (m_operandsOnly) {
      // After "--" the text is not split, so "--a=b" stays one operand. The fresh Argument also
      // drops the inline value of the one before.
      m_current = Argument();
      m_current.name = m_args[m_index++];
    } else {
      m_current = SplitArgument(m_args[m_index++]);
    }
    return true;
  }
  // The reference stays valid until the next call of Next. Value moves m_index but leaves
  // m_current alone, so a caller can still name the option in an error after reading its value.
  const std::string& Name() const { return m_current.name; }
  // An argument that is no option: after "--", or not starting with '-'
  // ("-" alone included).
  bool IsOperand() const {
    // An empty argument counts as an operand. "-5" does not: before "--" it is taken for an
    // option, after "--" for an operand.
    return m_operandsOnly || m_current.name.empty() || m_current.name[0] != '-' ||
           m_current.name == "-";
  }
  // The error text is the only failure flag, so a message passed to Fail must not be empty.
  bool Failed() const { return !m_line->error.empty(); }

  void Fail(const std::string& option, const std::string& message) {
    // Keeps the first error; a later one, such as that of a check made after a failed read, cannot
    // replace it.
    if (Failed()) return;
    m_line->errorOption = option;
    m_line->error = message;
  }

  // A switch: "--name=value" is an error.
  bool Flag() {
    // "--closed=" is refused too: the '=' alone counts as a value, even with nothing after it.
    if (m_current.hasInlineValue) {
      Fail("", "オプション '" + m_current.name + "' は引数を取りません");
      return false;
    }
    return true;
  }

  // The value of "--name value" or "--name=value".
  bool Value(std::string* value) {
    if (m_current.hasInlineValue) {
      *value = m_current.inlineValue;
      return true;
    }
    // The next argument is taken as the value whatever it looks like: "--output --none" names a
    // file "--none", and a "--" in that place is a value and does not end the options.
    if (m_index >= m_args.size()) {
      Fail("", "オプション '" + m_current.name + "' には引数が必要です");
      return false;
    }
    *value = m_args[m_index++];
    return true;
  }

  // A number field: the number check, then the range check when given.
  bool Number(uint32_t* value) {
    // Zero passes here; a lower bound needs the overload with a range. ParsePageNumber stops at
    // UINT32_MAX instead of wrapping, so 5000000000 arrives as 4294967295 and fails any lower
    // maximum rather than turning into a small valid number.
    std::string text;
    if (!Value(&text)) return false;
    if (!ParsePageNumber(text, value)) {
      Fail(m_current.name, PositiveIntegerMessage());
      return false;
    }
    return true;
  }
  bool Number(uint32_t min, uint32_t max, uint32_t* value) {
    // Reads into a local first, so that *value keeps its default when the number is out of range.
    uint32_t number = 0;
    if (!Number(&number)) return false;
    if (number < min || number > max) {
      Fail(m_current.name, IntegerRangeMessage(min, max));
      return false;
    }
    *value = number;
    return true;
  }

  // One of words; its index in *index.
  bool Choice(const std::vector<const char*>& words, const char* message, int* index) {
    std::string text;
    if (!Value(&text)) return false;
    // Only the typed text is lowercased, so the entries of words must be in lower case to match at
    // all. "HIGH" finds "high" at index 2. On failure *index keeps its old value.
    const std::string word = Lowercase(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (word == words[i]) {
        *index = static_cast<int>(i);
        return true;
      }
    }
    Fail(m_current.name, message);
    return false;
  }

  void Unknown() {
    if (IsOperand()) {
      Fail("", "余分な引数 '" + Excerpt(m_current.name) + "' があります");
    } else {
      Fail("", "オプション '" + Excerpt(m_current.name) + "' を認識できません");
    }
  }

 private:
  const std::vector<std::string>& m_args;
  CommandLine* m_line;
  // The next argument not yet read. Next and Value both advance it, so a value taken by an option
  // is not seen again as an option or operand.
  std::size_t m_index = 1;  // the command itself is args[0]
  bool m_operandsOnly = false;
  Argument m_current;
};

// The arguments before "--": only there is "--help" a request for help.
bool AsksForHelp(const std::vector<std::string>& args) {
  // Without "--" the search covers the whole list, args[0] included, so "--help" works in place of
  // a command. Which options take a value is not known here: "search --output --help" asks for
  // help as well.
  const auto end = std::find(args.begin(), args.end(), "--");
  return std::any_of(args.begin(), end,
                     [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

// --kernel: a family of the search's arithmetic that runs on this machine.
void ReadKernel(OptionReader* reader, int* kernel) {
  std::string name;
  // On each of the failing paths *kernel keeps the value it had.
  if (!reader->Value(&name)) return;
  MwKernelFamily family;
  if (!mw_kernel_family_from_name(name.c_str(), &family)) {
    reader->Fail(reader->Name(), KERNEL_MESSAGE);
  } else if (!mw_kernel_family_available(family)) {
    reader->Fail(reader->Name(), Excerpt(name) + " はこのプロセッサーでは使えません。");
  } else {
    *kernel = family;
  }
}

// A number written as digits or as an expression (2^64, 1e9): true with
// its digits in *digits; false after failing with message and, for an
// expression, its reason.
bool ReadNumberText(OptionReader* reader, const std::string& option, const std::string& text,
                    const char* message, std::string* digits) {
  // Plain digits pass through as typed, with leading zeros and at any length; the caller applies
  // its own limit to *digits.
  if (!IsNumberExpression(text)) {
    *digits = text;
    return true;
  }
  std::string reason;
  if (!EvaluateNumberExpression(text, digits, &reason)) {
    // The evaluator's reasons come without a full stop, so one is put between the reason and the
    // general message.
    reader->Fail(option, "'" + Excerpt(text) + "': " + reason + "。" + message);
    return false;
  }
  return true;
}

void ReadStart(OptionReader* reader, SearchOptions* search) {
  // The length limit applies to the evaluated digits, not to what was typed: 2^64 is four
  // characters but counts as 20.
  std::string text, digits;
  if (!reader->Value(&text)) return;
  if (!ReadNumberText(reader, reader->Name(), text, START_DIGITS_MESSAGE, &digits)) return;
  // The page limits the length only; its edit takes nothing but digits.
  if (digits.size() > SEARCH_START_MAX_CHARS) {
    reader->Fail(reader->Name(), MaxCharsMessage(SEARCH_START_MAX_CHARS));
    return;
  }
  search->start = digits;
}

void ReadEnd(OptionReader* reader, SearchOptions* search) {
  std::string text, digits;
  if (!reader->Value(&text)) return;
  if (!ReadNumberText(reader, reader->Name(), text, END_DIGITS_MESSAGE, &digits)) return;
  // Checks the value on its own. Whether it lies above the start waits for CheckSearchOptions,
  // because --start may come later on the command line.
  if (!IsCandidateText(digits)) {
    reader->Fail(reader->Name(), END_DIGITS_MESSAGE);
    return;
  }
  search->end = digits;
}

// "K/N" with 1 <= K <= N <= SEARCH_PART_MAX.
void ReadPart(OptionReader* reader, SearchOptions* search) {
  std::string text;
  if (!reader->Value(&text)) return;
  const std::string::size_type slash = text.find('/');
  uint32_t part = 0, parts = 0;
  // The slash test must come first: with npos, both substr calls would return the whole text and
  // "5" would pass as 5/5. "3/8" gives part 3 of 8; "0/4" and "5/4" fail the comparisons; "1/2/3"
  // fails because "2/3" is not a number. N needs no lower check, since 1 <= K <= N implies it.
  if (slash == std::string::npos || !ParsePageNumber(text.substr(0, slash), &part) ||
      !ParsePageNumber(text.substr(slash + 1), &parts) || part < 1 || part > parts ||
      parts > SEARCH_PART_MAX) {
    reader->Fail(reader->Name(), PART_MESSAGE);
    return;
  }
  search->part = part;
  search->parts = parts;
}

// What no single option can check: --end against --count and the start,
// --resume against the output choice.
void CheckSearchOptions(OptionReader* reader, const SearchOptions& search) {
  // An empty end means that --end was not given. countGiven is needed because count holds a number
  // either way and cannot show whether it was typed.
  if (!search.end.empty() && search.countGiven) {
    reader->Fail("", END_AND_COUNT_MESSAGE);
  } else if (!search.end.empty() && CompareDecimal(search.end, search.start) <= 0) {
    // Equal values are refused too: with --start=100, --end=100 fails and 101 passes.
    reader->Fail("--end", END_NOT_ABOVE_START_MESSAGE);
  } else if (search.resume && search.outputMode != OUTPUT_FILE_APPEND) {
    // Looks at the output mode left after all options, so "--append=FILE --none --resume" fails
    // although --append was given.
    reader->Fail("--resume", RESUME_WITHOUT_APPEND_MESSAGE);
  } else if (search.reportFile == "-" && search.outputMode == OUTPUT_DISPLAY) {
    reader->Fail("--report", REPORT_TO_OUTPUT_MESSAGE);
  }
}

// Reads the options of search. Results of Number, Choice and Value are mostly ignored, since a
// failure ends the loop at the next call of Next.
void ReadSearchOptions(OptionReader* reader, SearchOptions* search) {
  while (reader->Next()) {
    const std::string& name = reader->Name();
    if (reader->IsOperand()) {
      reader->Unknown();
    } else if (name == "--start") {
      ReadStart(reader, search);
    } else if (name == "--count") {
      if (reader->Number(SEARCH_COUNT_MIN, SEARCH_COUNT_MAX, &search->count)) {
        // Set only after the number has passed its range check.
        search->countGiven = true;
      }
    } else if (name == "--end") {
      ReadEnd(reader, search);
    } else if (name == "--closed") {
      if (reader->Flag()) search->closed = true;
    } else if (name == "--part") {
      ReadPart(reader, search);
    } else if (name == "--resume") {
      if (reader->Flag()) search->resume = true;
    } else if (name == "--odd-only") {
      if (reader->Flag()) search->oddOnly = 1;
    } else if (name == "--no-odd-only") {
      if (reader->Flag()) search->oddOnly = 0;
    } else if (name == "--threads") {
      reader->Number(SEARCH_THREAD_MIN, SEARCH_THREAD_MAX, &search->threads);
    } else if (name == "--accuracy") {
      reader->Choice(ACCURACY_WORDS, ACCURACY_MESSAGE, &search->accuracy);
    } else if (name == "--output" || name == "--append") {
      const bool append = name == "--append";
      if (reader->Value(&search->file)) {
        search->outputMode = append ? OUTPUT_FILE_APPEND : OUTPUT_FILE_NEW;
        // "-" is standard output, as for other tools (a file of that name
        // is "./-").
        if (search->file == "-") {
          // Holds for --append as well: "--append=-" ends in display mode, and --resume is then
          // refused.
          search->outputMode = OUTPUT_DISPLAY;
          search->file.clear();
        }
      }
    } else if (name == "--report") {
      reader->Value(&search->reportFile);
    } else if (name == "--progress") {
      // The index is stored as it is: auto is 0, none is 1, json is 2.
      reader->Choice({"auto", "none", "json"}, PROGRESS_MESSAGE, &search->progress);
    } else if (name == "--display") {
      // Changes the mode alone. A file name read earlier stays in search->file, so the mode and
      // not the name tells where output goes.
      if (reader->Flag()) search->outputMode = OUTPUT_DISPLAY;
    } else if (name == "--none") {
      if (reader->Flag()) search->outputMode = OUTPUT_NONE;
    } else if (name == "--kernel") {
      ReadKernel(reader, &search->kernel);
    } else {
      reader->Unknown();
    }
  }
  if (!reader->Failed()) CheckSearchOptions(reader, *search);
}

// "1,2,4,8": thread counts, each in the page's range.
void ReadThreadList(OptionReader* reader, std::vector<uint32_t>* threads) {
  std::string text;
  if (!reader->Value(&text)) return;
  // Counts are gathered locally and handed over once the whole list is valid. A successful read
  // leaves at least one entry, which is how CheckBenchCombination recognizes a sweep.
  std::vector<uint32_t> counts;
  std::string::size_type begin = 0;
  for (;;) {
    const std::string::size_type comma = text.find(',', begin);
    // For the last item the length is npos, which makes substr run to the end of the text.
    const std::string item = text.substr(begin, comma == std::string::npos ? comma : comma - begin);
    uint32_t count = 0;
    // An empty item is no number, so "1,,2", "1," and an empty list all end here.
    if (!ParsePageNumber(item, &count)) {
      reader->Fail(reader->Name(), THREAD_LIST_MESSAGE);
      return;
    }
    if (count < BENCH_THREAD_MIN || count > BENCH_THREAD_MAX) {
      reader->Fail(reader->Name(), IntegerRangeMessage(BENCH_THREAD_MIN, BENCH_THREAD_MAX));
      return;
    }
    // Compares values, not spelling: "4,04" is a duplicate.
    if (std::find(counts.begin(), counts.end(), count) != counts.end()) {
      // Two rows of one count say nothing the first did not.
      reader->Fail(reader->Name(), "スレッド数 " + std::to_string(count) + " が重複しています。");
      return;
    }
    counts.push_back(count);
    if (comma == std::string::npos) break;
    // After a trailing comma begin equals text.size(), which substr still allows; it returns an
    // empty item.
    begin = comma + 1;
  }
  *threads = counts;
}

// Reads the options of bench. The bits in given record what the command line set, since the values
// alone do not show it. --target is only checked to be a number here, and *targetOption keeps its
// name for the range check in ParseCommandLine, by which time the reader has moved on to a later
// argument.
void ReadBenchOptions(OptionReader* reader, BenchOptions* bench, std::string* targetOption) {
  while (reader->Next()) {
    const std::string& name = reader->Name();
    if (reader->IsOperand()) {
      reader->Unknown();
    } else if (name == "--mode") {
      if (reader->Choice({"ct", "pt", "tc"}, MODE_MESSAGE, &bench->mode)) {
        bench->given |= BENCH_GIVEN_MODE;
      }
    } else if (name == "--target") {
      *targetOption = name;
      if (reader->Number(&bench->target)) bench->given |= BENCH_GIVEN_TARGET;
    } else if (name == "--tests") {
      if (reader->Number(BENCH_LOOP_MIN, BENCH_LOOP_MAX, &bench->tests)) {
        bench->given |= BENCH_GIVEN_TESTS;
      }
    } else if (name == "--warmup") {
      reader->Number(0, BENCH_WARMUP_MAX, &bench->warmup);
    } else if (name == "--bits") {
      uint32_t bits = 0;
      if (reader->Number(&bits)) {
        // Zero passes both tests and is a valid choice.
        if (bits > BENCH_BIT_MAX || bits % BENCH_BIT_STEP != 0) {
          reader->Fail(name, BITS_MESSAGE);
        } else {
          bench->bits = bits;
          bench->given |= BENCH_GIVEN_BITS;
        }
      }
    } else if (name == "--threads") {
      if (reader->Number(BENCH_THREAD_MIN, BENCH_THREAD_MAX, &bench->threads)) {
        bench->given |= BENCH_GIVEN_THREADS;
      }
    } else if (name == "--sync" || name == "--no-sync") {
      if (reader->Flag()) {
        // The two spellings share one field, so the later one wins.
        bench->sync = name == "--sync" ? 1 : 0;
        bench->given |= BENCH_GIVEN_SYNC;
      }
    } else if (name == "--json") {
      if (reader->Flag()) bench->json = true;
    } else if (name == "--csv") {
      if (reader->Flag()) bench->csv = true;
    } else if (name == "--compare") {
      reader->Value(&bench->compareFile);
    } else if (name == "--sweep-threads") {
      ReadThreadList(reader, &bench->sweepThreads);
    } else if (name == "--plot") {
      reader->Value(&bench->plotFile);
    } else if (name == "--kernel") {
      ReadKernel(reader, &bench->kernel);
    } else {
      reader->Unknown();
    }
  }
}

// The options that do not go together.
void CheckBenchCombination(OptionReader* reader, const BenchOptions& bench) {
  // The tests go by the final values: an empty list or file name counts as not given. Only the
  // first conflict in this order is reported.
  const bool sweep = !bench.sweepThreads.empty();
  if (sweep && !bench.compareFile.empty()) {
    reader->Fail("", "--sweep-threads と --compare は同時に指定できません");
  } else if (bench.csv && bench.json) {
    reader->Fail("", "--csv と --json は同時に指定できません");
  } else if (sweep && bench.tests == 0) {
    // A run until Ctrl-C would never reach the next thread count.
    reader->Fail("--tests", "--sweep-threads には 1 回以上のテストを指定してください");
  } else if (!sweep && !bench.plotFile.empty()) {
    reader->Fail("--plot", "--sweep-threads とともに指定してください");
  } else if (!sweep && bench.csv) {
    reader->Fail("--csv", "--sweep-threads とともに指定してください");
  }
}

// A number operand of isprime, next or prev, without its leading zeros.
void ReadQueryNumber(OptionReader* reader, PrimeQueryOptions* query) {
  const std::string text = reader->Name();
  std::string digits, message;
  if (!ReadPrimeQueryNumber(text, &digits, &message)) {
    // The quoted operand takes the place of the option name, as there is no option to blame.
    reader->Fail("'" + Excerpt(text) + "'", message);
    return;
  }
  query->numbers.push_back(digits);
}

// isprime N... [--accuracy]; next N and prev N [--count K] [--threads N]
// [--accuracy].
void ReadQueryOptions(OptionReader* reader, CliCommand command, PrimeQueryOptions* query) {
  // True for nth too, which shares --threads and the rule of exactly one number with next and
  // prev. Options that differ test nth as well: --count is refused for nth, and --start is
  // accepted only there.
  const bool neighbours = command != CLI_ISPRIME;
  const bool nth = command == CLI_NTH;
  while (reader->Next()) {
    const std::string& name = reader->Name();
    // For next, prev and nth a "-" does not mean standard input; it goes on to ReadQueryNumber
    // like any operand.
    if (reader->IsOperand() && name == "-" && !neighbours) {
      query->readInput = true;
    } else if (reader->IsOperand()) {
      ReadQueryNumber(reader, query);
    } else if (name == "--accuracy") {
      reader->Choice(ACCURACY_WORDS, ACCURACY_MESSAGE, &query->accuracy);
    } else if (nth && name == "--start") {
      std::string text, digits, message;
      if (!reader->Value(&text)) {
        // the reader has failed
      } else if (!ReadPrimeQueryNumber(text, &digits, &message)) {
        reader->Fail(name, message);
      } else {
        query->start = digits;
      }
    } else if (neighbours && !nth && name == "--count") {
      reader->Number(1, PRIME_QUERY_COUNT_MAX, &query->count);
    } else if (neighbours && name == "--threads") {
      reader->Number(SEARCH_THREAD_MIN, SEARCH_THREAD_MAX, &query->threads);
    } else {
      reader->Unknown();
    }
  }
  if (reader->Failed()) return;
  // Decides where the numbers come from once all operands are known. "isprime - 7" is refused and
  // quotes 7; isprime without operands switches to standard input; next, prev and nth need exactly
  // one number, and "next 10 20" quotes the surplus 20.
  if (!neighbours && query->readInput && !query->numbers.empty()) {
    // One source of numbers: the arguments or standard input.
    reader->Fail("", "余分な引数 '" + Excerpt(query->numbers.front()) + "' があります");
  } else if (!neighbours && query->numbers.empty()) {
    // isprime with no number reads them from standard input, one a line.
    query->readInput = true;
  } else if (query->numbers.empty()) {
    reader->Fail("", "数を指定してください");
  } else if (neighbours && query->numbers.size() > 1) {
    reader->Fail("", "余分な引数 '" + Excerpt(query->numbers[1]) + "' があります");
  }
}

// stress [--seconds S | --minutes M] [--cpus LIST] [--mode all|cycle]
// [--per-cpu S] [--workload LIST] [--json FILE] [--plot FILE]
// [--stop-on-error].
void ReadStressOptions(OptionReader* reader, StressOptions* stress) {
  // Both time options end up in stress->seconds, and perCpuSeconds does not show whether it was
  // typed, so these flags record what was given for the checks after the loop.
  bool secondsGiven = false, minutesGiven = false, perCpuGiven = false;
  while (reader->Next()) {
    const std::string& name = reader->Name();
    std::string text, error;
    if (reader->IsOperand()) {
      reader->Unknown();
    } else if (name == "--seconds") {
      if (reader->Number(1, STRESS_SECONDS_MAX, &stress->seconds)) secondsGiven = true;
    } else if (name == "--minutes") {
      uint32_t minutes = 0;
      if (reader->Number(1, STRESS_MINUTES_MAX, &minutes)) {
        // The range check comes before the multiplication and keeps minutes within
        // STRESS_MINUTES_MAX; 5 minutes are stored as 300 seconds.
        stress->seconds = minutes * 60;
        minutesGiven = true;
      }
    } else if (name == "--cpus" || name == "--workload") {
      // The error is already recorded, so continue leads to a call of Next that ends the loop.
      if (!reader->Value(&text)) continue;
      const bool ok = name == "--cpus" ? ParseCpuList(text, &stress->cpus, &error)
                                       : ParseWorkloadList(text, &stress->workloads, &error);
      if (!ok) reader->Fail(name, error);
    } else if (name == "--mode") {
      // The index of "cycle" is compared with STRESS_MODE_CYCLE below, so the order of the words
      // has to follow those constants.
      reader->Choice({"all", "cycle"}, "all, cycle のいずれかを指定してください。", &stress->mode);
    } else if (name == "--per-cpu") {
      if (reader->Number(1, STRESS_PER_CPU_SECONDS_MAX, &stress->perCpuSeconds)) perCpuGiven = true;
    } else if (name == "--json") {
      reader->Value(&stress->jsonFile);
    } else if (name == "--plot") {
      reader->Value(&stress->plotFile);
    } else if (name == "--stop-on-error") {
      if (reader->Flag()) stress->stopOnError = true;
    } else {
      reader->Unknown();
    }
  }
  if (reader->Failed()) return;
  if (secondsGiven && minutesGiven) {
    reader->Fail("", "--seconds と --minutes は同時に指定できません");
  } else if (perCpuGiven && stress->mode != STRESS_MODE_CYCLE) {
    // Tested after the loop so that --per-cpu may stand before --mode cycle.
    reader->Fail("--per-cpu", "--mode cycle とともに指定してください");
  }
}

}  // namespace

bool ReadPrimeQueryNumber(const std::string& text, std::string* digits, std::string* message) {
  // value starts as the text itself, so plain digits skip the evaluator and an expression is
  // replaced by its result. Both kinds then pass the same IsCandidateText check. *digits is
  // written only on success.
  std::string value = text, reason;
  if (IsNumberExpression(text) && !EvaluateNumberExpression(text, &value, &reason)) {
    *message = reason + "。" + NUMBER_MESSAGE;
    return false;
  }
  if (!IsCandidateText(value)) {
    *message = NUMBER_MESSAGE;
    return false;
  }
  // "007" has its first nonzero digit at 2 and gives "7"; "000" has none and gives "0", so zero
  // never turns into an empty string.
  const std::string::size_type first = value.find_first_not_of('0');
  *digits = first == std::string::npos ? "0" : value.substr(first);
  return true;
}

// A number outside the list, such as -1 or 3, gives the first word, "low", instead of reading past
// the end.
const char* AccuracyName(int accuracy) {
  const bool known = accuracy >= 0 && static_cast<std::size_t>(accuracy) < ACCURACY_WORDS.size();
  return ACCURACY_WORDS[known ? static_cast<std::size_t>(accuracy) : 0];
}


// CommandLine holds one of these by value, so DefaultThreadCount runs for each command line
// parsed, whatever the command.
PrimeQueryOptions::PrimeQueryOptions()
    : readInput(false), count(1), start("0"), accuracy(SEARCH_ACCURACY_DEFAULT), threads(DefaultThreadCount()) {}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Must come before args[0] is read. The command stays CLI_HELP here, so a caller has to look at
  // error before acting on command.
  if (args.empty()) {
    line.error = "コマンドを指定してください";
    return line;
  }
  // --help anywhere before "--" wins, as with GNU tools; --version only in
  // front.
  if (AsksForHelp(args)) {
    line.command = CLI_HELP;
    return line;
  }
  const std::string& command = args[0];
  if (command == "--version" || command == "-V") {
    line.command = CLI_VERSION;
    // Set directly because no reader exists yet. "--version --help" does not get here, since the
    // help test comes first.
    if (args.size() > 1) line.error = "余分な引数 '" + args[1] + "' があります";
    return line;
  }
  // Writes errors into line through the pointer, so an error is in the result as soon as Fail is
  // called.
  OptionReader reader(args, &line);
  if (command == "search") {
    line.command = CLI_SEARCH;
    ReadSearchOptions(&reader, &line.search);
  } else if (command == "bench") {
    line.command = CLI_BENCH;
    std::string targetOption;
    ReadBenchOptions(&reader, &line.bench, &targetOption);
    // The mode is final only after the loop: "--target 5 --mode pt" must be judged by the range of
    // pt. A target that was not given takes the default of the mode and skips the range test.
    if (!reader.Failed()) CheckBenchCombination(&reader, line.bench);
    if (!reader.Failed()) {
      uint32_t min = 0, max = 0, fallback = 0;
      BenchTargetField(line.bench.mode, &min, &max, &fallback);
      if (!(line.bench.given & BENCH_GIVEN_TARGET)) {
        line.bench.target = fallback;
      } else if (line.bench.target < min || line.bench.target > max) {
        reader.Fail(targetOption, IntegerRangeMessage(min, max));
      }
    }
  } else if (command == "isprime" || command == "next" || command == "prev") {
    // ReadQueryOptions decides by this value which options it accepts, so it has to be set before
    // the call.
    line.command = command == "isprime" ? CLI_ISPRIME : command == "next" ? CLI_NEXT : CLI_PREV;
    ReadQueryOptions(&reader, line.command, &line.query);
  } else if (command == "nth") {
    line.command = CLI_NTH;
    ReadQueryOptions(&reader, line.command, &line.query);
  } else if (command == "stress") {
    line.command = CLI_STRESS;
    ReadStressOptions(&reader, &line.stress);
  } else if (command.compare(0, 1, "-") == 0) {
    // A leading '-' marks a mistyped option rather than a command. An empty first argument does
    // not match and is reported as an unknown command.
    line.error = "オプション '" + Excerpt(command) + "' を認識できません";
  } else {
    // Command words are compared exactly, unlike the values read by Choice: "Search" ends here.
    line.error = "不明なコマンド '" + Excerpt(command) + "' です";
  }
  return line;
}
