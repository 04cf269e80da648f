// The option table: every bound of every number, the bad values and their
// messages, the defaults, and the forms of the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/usage_text.h"
#include "jobs/job_host.h"
#include "jobs/job_limits.h"
#include "tests/cli/affinity_scope.h"
#include "words/mw_kernels.h"

namespace {

// Given when the text isn't plain digits at all, as for "-5" or "12abc". A readable number outside
// its bounds, such as "0" for --count, gets the message with the range instead.
const char* const POSITIVE = "正の整数を入力してください。";
// A macro rather than a constant, so that the compiler can join it with the literals on either
// side of it.
#define NUMBER_FORMS "10 進数の数字か整数の式 (1e9、2^64、10^18+3 など)"
// A std::string, so that table rows can put a quoted value and its reason in front with +.
const std::string START_DIGITS = "開始値を " NUMBER_FORMS " で入力してください。";
const std::string END_DIGITS = "終了値を 2^1024 - 1 以下の " NUMBER_FORMS " で入力してください。";
// A text that is no number, with the reason, then the field's message.
std::string Unreadable(const char* text, int at, const std::string& message) {
  // The position counts from 1, so empty text is unreadable at 1 and "12a" at 3. The result must
  // match the parser's message to the last character, because the table compares whole strings.
  return std::string("'") + text + "': 整数の式として読めません (" + std::to_string(at) + " 文字目)。" +
         message;
}
// One message covers a missing slash, a part that isn't a number and both ends of the range.
const char* const PART = "K/N の形 (1 <= K <= N <= 100000) で指定してください。";
const char* const RESUME = "--resume には --append=FILE (中断した検索の出力ファイル) が必要です";
const char* const KERNEL = "portable, x86, adx, ifma, ifma-emulated のいずれかを指定してください。";

// One command line and what must come of it. An empty option with a message means that the error
// concerns the line as a whole, such as an unknown command or two options that exclude each other.
struct OptionCase {
  std::vector<std::string> args;
  const char* option;   // the option the message is about
  std::string message;  // "" when the line is valid
};

// Nines give the largest number of that length. 308 of them still lie below 2^1024 - 1, which has
// 309 digits, so the length alone decides between the rows with 308 and 309.
std::string Digits(std::size_t count) { return std::string(count, '9'); }

// The table is built on the first call, when the message strings above are already initialised,
// and kept for the rest of the run. Most bounds come as a pair of rows, the last value taken and
// the first one refused, so a changed limit needs both rows and the message changed together.
const std::vector<OptionCase>& OptionCases() {
  static const std::vector<OptionCase> cases = {
      // search --count: 1 .. 2147483647.
      {{"search", "--count", "1"}, "", ""},
      {{"search", "--count", "2147483647"}, "", ""},
      {{"search", "--count", "0"}, "--count", "1 から 2147483647 までの整数を入力してください。"},
      {{"search", "--count", "2147483648"}, "--count", "1 から 2147483647 までの整数を入力してください。"},
      // Too many digits saturate, then fail the range.
      {{"search", "--count", "99999999999"}, "--count", "1 から 2147483647 までの整数を入力してください。"},
      {{"search", "--count", ""}, "--count", POSITIVE},
      {{"search", "--count", "-5"}, "--count", POSITIVE},
      {{"search", "--count", "+5"}, "--count", POSITIVE},
      {{"search", "--count", "12abc"}, "--count", POSITIVE},
      {{"search", "--count", "0x10"}, "--count", POSITIVE},
      {{"search", "--count", " \t12 "}, "", ""},
      // search --threads: 1 .. 100.
      {{"search", "--threads", "1"}, "", ""},
      {{"search", "--threads", "100"}, "", ""},
      {{"search", "--threads", "0"}, "--threads", "1 から 100 までの整数を入力してください。"},
      {{"search", "--threads", "101"}, "--threads", "1 から 100 までの整数を入力してください。"},
      // search --start: at most 308 characters, digits only.
      {{"search", "--start", Digits(308)}, "", ""},
      {{"search", "--start", Digits(309)}, "--start", "308 文字以内で入力してください。"},
      {{"search", "--start", "0"}, "", ""},
      {{"search", "--start", ""}, "--start", Unreadable("", 1, START_DIGITS)},
      {{"search", "--start", "12a"}, "--start", Unreadable("12a", 3, START_DIGITS)},
      {{"search", "--start", "-7"}, "--start", "'-7': 負の数です。" + START_DIGITS},
      // search --accuracy.
      {{"search", "--accuracy", "HIGH"}, "", ""},
      {{"search", "--accuracy", "max"}, "--accuracy", "low, medium, high のいずれかを指定してください。"},
      // bench --tests: 0 .. 1024.
      {{"bench", "--tests", "0"}, "", ""},
      {{"bench", "--tests", "1024"}, "", ""},
      {{"bench", "--tests", "1025"}, "--tests", "0 から 1024 までの整数を入力してください。"},
      {{"bench", "--tests", "x"}, "--tests", POSITIVE},
      {{"bench", "--warmup", "100"}, "", ""},
      {{"bench", "--warmup", "101"}, "--warmup", "0 から 100 までの整数を入力してください。"},
      // bench --target, by mode: CT 1 .. 2147483647, PT 1 .. 134217727, TC 1 .. 3600.
      {{"bench", "--target", "2147483647"}, "", ""},
      {{"bench", "--target", "0"}, "--target", "1 から 2147483647 までの整数を入力してください。"},
      {{"bench", "--target", "2147483648"}, "--target", "1 から 2147483647 までの整数を入力してください。"},
      {{"bench", "--mode", "pt", "--target", "134217727"}, "", ""},
      {{"bench", "--mode", "pt", "--target", "134217728"}, "--target", "1 から 134217727 までの整数を入力してください。"},
      {{"bench", "--mode", "pt", "--target", "0"}, "--target", "1 から 134217727 までの整数を入力してください。"},
      {{"bench", "--mode", "tc", "--target", "3600"}, "", ""},
      {{"bench", "--mode", "tc", "--target", "3601"}, "--target", "1 から 3600 までの整数を入力してください。"},
      {{"bench", "--mode", "tc", "--target", "0"}, "--target", "1 から 3600 までの整数を入力してください。"},
      // The target is checked against the mode given last, wherever it stands.
      {{"bench", "--target", "3601", "--mode", "tc"}, "--target", "1 から 3600 までの整数を入力してください。"},
      {{"bench", "--mode", "tc", "--target", "3601", "--mode", "ct"}, "", ""},
      {{"bench", "--target", ""}, "--target", POSITIVE},
      // bench --threads: 1 .. 100.
      {{"bench", "--threads", "0"}, "--threads", "1 から 100 までの整数を入力してください。"},
      {{"bench", "--threads", "101"}, "--threads", "1 から 100 までの整数を入力してください。"},
      {{"bench", "--threads", "100"}, "", ""},
      // bench --bits: the items of the page's list.
      {{"bench", "--bits", "0"}, "", ""},
      {{"bench", "--bits", "1024"}, "", ""},
      {{"bench", "--bits", "300"}, "--bits", "0, 256, 512, 768, 1024 のいずれかを指定してください。"},
      {{"bench", "--bits", "1280"}, "--bits", "0, 256, 512, 768, 1024 のいずれかを指定してください。"},
      {{"bench", "--bits", "-256"}, "--bits", POSITIVE},
      // bench --mode.
      {{"bench", "--mode", "Tc"}, "", ""},
      {{"bench", "--mode", "xt"}, "--mode", "ct, pt, tc のいずれかを指定してください。"},
      // The command line as such.
      {{}, "", "コマンドを指定してください"},
      {{"frobnicate"}, "", "不明なコマンド 'frobnicate' です"},
      {{"--frobnicate"}, "", "オプション '--frobnicate' を認識できません"},
      {{"search", "--frobnicate"}, "", "オプション '--frobnicate' を認識できません"},
      {{"search", "extra"}, "", "余分な引数 'extra' があります"},
      // "--" ends the options: what follows is an operand, even "--help".
      {{"search", "--", "--count", "5"}, "", "余分な引数 '--count' があります"},
      {{"search", "--count", "5", "--"}, "", ""},
      {{"bench", "--", "--help"}, "", "余分な引数 '--help' があります"},
      // A long argument is quoted in part.
      {{"search", std::string(60, 'x')}, "", "余分な引数 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' があります"},
      // --kernel: a family by its name or its short name, for search and bench.
      {{"search", "--kernel", "portable"}, "", ""},
      {{"search", "--kernel=ifma-emulated"}, "", ""},
      {{"bench", "--kernel", "ifma-emulated"}, "", ""},
      {{"search", "--kernel", "avx2"}, "--kernel", KERNEL},
      {{"bench", "--kernel="}, "--kernel", KERNEL},
      {{"isprime", "7", "--kernel=portable"}, "", "オプション '--kernel' を認識できません"},
      // search --report and --progress.
      {{"search", "--report", "r.json"}, "", ""},
      {{"search", "--progress=json"}, "", ""},
      {{"search", "--progress", "often"}, "--progress", "auto, none, json のいずれかを指定してください。"},
      {{"search", "--count"}, "", "オプション '--count' には引数が必要です"},
      {{"search", "--odd-only=1"}, "", "オプション '--odd-only' は引数を取りません"},
      // A bench option is no search option, and the other way round.
      {{"search", "--json"}, "", "オプション '--json' を認識できません"},
      {{"bench", "--start", "5"}, "", "オプション '--start' を認識できません"},
      // search --end: digits up to 2^1024 - 1, above the start, never with --count.
      {{"search", "--start", "10", "--end", "11"}, "", ""},
      {{"search", "--end", "179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137215"}, "", ""},
      {{"search", "--end", "179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947245938479716304835356329624224137216"}, "--end", END_DIGITS},
      {{"search", "--end", "12a"}, "--end", Unreadable("12a", 3, END_DIGITS)},
      {{"search", "--end", ""}, "--end", Unreadable("", 1, END_DIGITS)},
      {{"search", "--start", "10", "--end", "10"}, "--end", "終了値は開始値より大きくしてください。"},
      {{"search", "--start", "10", "--end", "009"}, "--end", "終了値は開始値より大きくしてください。"},
      {{"search", "--end", "100", "--count", "5"}, "", "--end と --count は同時に指定できません"},
      {{"search", "--count", "5", "--end", "100"}, "", "--end と --count は同時に指定できません"},
      {{"search", "--closed=1"}, "", "オプション '--closed' は引数を取りません"},
      // search --part K/N: 1 <= K <= N <= 100000.
      {{"search", "--part", "1/1"}, "", ""},
      {{"search", "--part", "100000/100000"}, "", ""},
      {{"search", "--part", "0/4"}, "--part", PART},
      {{"search", "--part", "5/4"}, "--part", PART},
      {{"search", "--part", "1/100001"}, "--part", PART},
      {{"search", "--part", "3"}, "--part", PART},
      {{"search", "--part", "a/4"}, "--part", PART},
      // search --resume goes on in the --append file.
      {{"search", "--resume", "--append", "f"}, "", ""},
      {{"search", "--resume", "--output", "f"}, "--resume", RESUME},
      {{"search", "--resume"}, "--resume", RESUME},
      // The first error is the one reported.
      {{"search", "--count", "0", "--threads", "0"}, "--count", "1 から 2147483647 までの整数を入力してください。"},
  };
  return cases;
}

// Cuts each argument to 20 characters, as some rows hold numbers of over 300 digits. The quotes
// keep empty arguments and blanks visible in a failure.
std::string Describe(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += " '" + arg.substr(0, 20) + "'";
  return text;
}

// Checks the text and the option apart, since several options share the same message: --count 0
// and bench --target 0 differ only in errorOption. Valid rows expect both to be empty.
TEST(ParseCommandLineTest, EveryBoundAndBadValueGivesItsMessage) {
  for (const OptionCase& c : OptionCases()) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error, c.message) << Describe(c.args);
    EXPECT_EQ(line.errorOption, c.option) << Describe(c.args);
  }
}

// The literals are repeated here on purpose of the check: changing a default in the parser has to
// fail this test until the expected value is changed too.
TEST(ParseCommandLineTest, SearchDefaultsAreThePagesBuiltInDefaults) {
  const CommandLine line = ParseCommandLine({"search"});
  ASSERT_EQ(line.error, "");
  EXPECT_EQ(line.command, CLI_SEARCH);
  EXPECT_EQ(line.search.start, "2");
  EXPECT_EQ(line.search.count, 100000u);
  EXPECT_EQ(line.search.oddOnly, 1);
  // The default depends on the machine, so it is compared with the function and not with a number.
  EXPECT_EQ(line.search.threads, DefaultThreadCount());
  // Accuracy is an index: 0 is the default, while the tests below get 1 for medium and 2 for high.
  EXPECT_EQ(line.search.accuracy, 0);
  EXPECT_EQ(line.search.outputMode, OUTPUT_DISPLAY);
}

// With no --mode the mode is CT, and the target of 100000 is that mode's own default.
TEST(ParseCommandLineTest, BenchDefaultsAreThePagesBuiltInDefaults) {
  const CommandLine line = ParseCommandLine({"bench"});
  ASSERT_EQ(line.error, "");
  EXPECT_EQ(line.command, CLI_BENCH);
  EXPECT_EQ(line.bench.mode, BENCH_CT);
  EXPECT_EQ(line.bench.target, 100000u);
  EXPECT_EQ(line.bench.tests, 5u);
  EXPECT_EQ(line.bench.bits, 256u);
  EXPECT_EQ(line.bench.threads, DefaultThreadCount());
  EXPECT_EQ(line.bench.sync, 0);
  EXPECT_FALSE(line.bench.json);
  // Each mode has the default of its own target field.
  EXPECT_EQ(ParseCommandLine({"bench", "--mode", "pt"}).bench.target, 1000u);
  // The target's default can only be settled once the mode is known: the same line without --mode
  // gives 100000, with tc it gives 60.
  EXPECT_EQ(ParseCommandLine({"bench", "--mode", "tc"}).bench.target, 60u);
}

// The cap matters on machines with more than 100 processors: a default of 128 would be refused by
// the option's own range, 1 to 100. The lower bound is checked by itself, because the comparison
// with ProcessorCount would also hold if both were 0.
TEST(ParseCommandLineTest, DefaultThreadsAreTheProcessorsWithinTheRange) {
  EXPECT_GE(DefaultThreadCount(), 1u);
  EXPECT_LE(DefaultThreadCount(), 100u);
  EXPECT_EQ(DefaultThreadCount(), std::min<uint32_t>(ProcessorCount(), 100));
}

// Under taskset, a batch system's CPU set or an MPI launcher's binding, the
// defaults are the CPUs the program may run on, not the processors online.
TEST(ParseCommandLineTest, DefaultThreadsFollowTheCpuAffinity) {
  AffinityScope affinity;
  // Two different sizes show that the default follows the mask; a fixed default could match only
  // one of them.
  for (std::size_t cpus : {std::size_t(1), std::size_t(2)}) {
    // The count is taken from the original mask, not from the one narrowed in the round before.
    // With a single CPU the round for 2 is skipped rather than failed.
    if (static_cast<std::size_t>(CPU_COUNT(&affinity.Original())) < cpus) continue;
    // Stops the test if the mask can't be set, as the expectations below would then compare
    // against the wrong number of CPUs.
    ASSERT_TRUE(affinity.Narrow(cpus));
    EXPECT_EQ(ParseCommandLine({"search"}).search.threads, cpus);
    EXPECT_EQ(ParseCommandLine({"bench"}).bench.threads, cpus);
    // The help text shows the default in brackets after the range, so under a mask of two CPUs it
    // must contain "(1-100) [2]". It has to agree with what the parser just gave.
    EXPECT_NE(HelpText().find("スレッド数 (1-100) [" + std::to_string(cpus) + "]"),
              std::string::npos);
  }
}

// --kernel gives the family, by either name; one that does not run on this
// processor is refused; without it the command takes the default family.
TEST(ParseCommandLineTest, KernelNamesAFamilyThatRunsHere) {
  // -1 stands for no choice made on the command line, which keeps it apart from the families' own
  // values.
  EXPECT_EQ(ParseCommandLine({"search"}).search.kernel, -1);
  EXPECT_EQ(ParseCommandLine({"bench"}).bench.kernel, -1);
  // The portable and the emulated family are expected without asking whether they are available,
  // so this test demands that they run on every machine it is built for.
  EXPECT_EQ(ParseCommandLine({"search", "--kernel=portable"}).search.kernel, MW_KERNELS_PORTABLE);
  EXPECT_EQ(ParseCommandLine({"bench", "--kernel", "ifma-emulated"}).bench.kernel,
            MW_KERNELS_IFMA_EMULATED);
  // Names whose family depends on the processor. A short and a long name, such as "adx" and
  // "x86-64-adx", must lead to the same family.
  const struct {
    const char* name;
    MwKernelFamily family;
  } named[] = {{"x86", MW_KERNELS_X86_64},     {"x86-64", MW_KERNELS_X86_64},
               {"adx", MW_KERNELS_X86_64_ADX}, {"x86-64-adx", MW_KERNELS_X86_64_ADX},
               {"ifma", MW_KERNELS_IFMA}};
  for (const auto& n : named) {
    const CommandLine line = ParseCommandLine({"search", std::string("--kernel=") + n.name});
    // The expected outcome is chosen at run time, so the same row checks acceptance on one machine
    // and refusal on another.
    if (mw_kernel_family_available(n.family)) {
      EXPECT_EQ(line.error, "") << n.name;
      EXPECT_EQ(line.search.kernel, n.family) << n.name;
    } else {
      EXPECT_EQ(line.errorOption, "--kernel") << n.name;
      // The message repeats the name as it was typed: "x86" and "x86-64" mean the same family but
      // give different texts.
      EXPECT_EQ(line.error, std::string(n.name) + " はこのプロセッサーでは使えません。");
    }
  }
}

// Covers "--name=value" and "--name value" side by side. Repeating an option is no error: --count
// 7 followed by --count=10 leaves 10.
TEST(ParseCommandLineTest, ValuesInBothFormsAndTheLastOneWins) {
  const CommandLine search = ParseCommandLine(
      {"search", "--start=1000", "--count", "7", "--count=10", "--no-odd-only", "--threads=3",
       "--accuracy", "medium", "--output", "a.txt", "--append=b.txt"});
  ASSERT_EQ(search.error, "");
  EXPECT_EQ(search.search.start, "1000");
  EXPECT_EQ(search.search.count, 10u);
  EXPECT_EQ(search.search.oddOnly, 0);
  EXPECT_EQ(search.search.threads, 3u);
  EXPECT_EQ(search.search.accuracy, 1);
  // The output options share one setting, and the mode and the file change together: after
  // --output a.txt, --append=b.txt leaves append mode with b.txt, with nothing kept from the
  // first.
  EXPECT_EQ(search.search.outputMode, OUTPUT_FILE_APPEND);
  EXPECT_EQ(search.search.file, "b.txt");

  // An option without a file replaces an earlier one that had a file, just the same.
  EXPECT_EQ(ParseCommandLine({"search", "--output", "a", "--none"}).search.outputMode, OUTPUT_NONE);
  EXPECT_EQ(ParseCommandLine({"search", "--none", "--display"}).search.outputMode,
            OUTPUT_DISPLAY);
  // The negative form isn't final; a later --odd-only turns the setting back on.
  EXPECT_EQ(ParseCommandLine({"search", "--no-odd-only", "--odd-only"}).search.oddOnly, 1);

  // Every value here differs from its default, so an option that was parsed but not stored would
  // show up.
  const CommandLine bench = ParseCommandLine({"bench", "--mode=pt", "--target=12", "--tests=0",
                                              "--bits=1024", "--threads=2", "--sync", "--json"});
  ASSERT_EQ(bench.error, "");
  EXPECT_EQ(bench.bench.mode, BENCH_PT);
  EXPECT_EQ(bench.bench.target, 12u);
  // Zero is a valid number of tests and must survive as 0, not be taken for a missing value and
  // replaced by the default 5.
  EXPECT_EQ(bench.bench.tests, 0u);
  EXPECT_EQ(bench.bench.bits, 1024u);
  EXPECT_EQ(bench.bench.threads, 2u);
  EXPECT_EQ(bench.bench.sync, 1);
  EXPECT_TRUE(bench.bench.json);
  EXPECT_EQ(ParseCommandLine({"bench", "--sync", "--no-sync"}).bench.sync, 0);

  const CommandLine report =
      ParseCommandLine({"search", "--report=r.json", "--progress", "JSON", "--report", "s.json"});
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.search.reportFile, "s.json");
  // The keyword is matched without regard to case: "JSON" works like "json".
  EXPECT_EQ(report.search.progress, PROGRESS_JSON);
  // Operands and options in any order; leading zeros go.
  const CommandLine next = ParseCommandLine(
      {"next", "--count=3", "0042", "--threads", "2", "--accuracy=high", "--count", "4"});
  ASSERT_EQ(next.error, "");
  EXPECT_EQ(next.command, CLI_NEXT);
  // The operand is found between options, and "0042" is stored as "42". The extra parentheses keep
  // the macro from splitting its arguments at commas inside the braces.
  EXPECT_EQ(next.query.numbers, (std::vector<std::string>{"42"}));
  EXPECT_EQ(next.query.count, 4u);
  EXPECT_EQ(next.query.threads, 2u);
  EXPECT_EQ(next.query.accuracy, 2);
  const CommandLine isprime = ParseCommandLine({"isprime", "000", "5", "--", "7"});
  ASSERT_EQ(isprime.error, "");
  // Zeros are stripped down to one digit at least, so "000" becomes "0" and not an empty text. The
  // "--" itself is dropped, and operands before and after it form one list in the order given.
  EXPECT_EQ(isprime.query.numbers, (std::vector<std::string>{"0", "5", "7"}));
  // isprime has no --count option, so the field just keeps its default of 1.
  EXPECT_EQ(isprime.query.count, 1u);
}

// Help and version are given as options but come back as commands of their own, so a caller can
// choose on the command field alone.
TEST(ParseCommandLineTest, HelpAndVersion) {
  EXPECT_EQ(ParseCommandLine({"--help"}).command, CLI_HELP);
  EXPECT_EQ(ParseCommandLine({"-h"}).command, CLI_HELP);
  // --help wins over whatever else the line holds.
  const CommandLine help = ParseCommandLine({"bench", "--tests", "9999", "--help"});
  // 9999 is above the limit of 1024 for --tests and would be an error by itself. With --help on
  // the line, the command becomes help and no error may remain.
  EXPECT_EQ(help.command, CLI_HELP);
  EXPECT_EQ(help.error, "");
  EXPECT_EQ(ParseCommandLine({"--version"}).command, CLI_VERSION);
  EXPECT_EQ(ParseCommandLine({"-V"}).command, CLI_VERSION);
  // Unlike --help, --version doesn't override the rest of the line: an extra operand is an error.
  // Only its presence is checked, not its wording.
  EXPECT_NE(ParseCommandLine({"--version", "x"}).error, "");
}

}  // namespace
