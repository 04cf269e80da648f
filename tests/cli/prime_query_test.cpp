// isprime, next and prev as a script runs them: the answers around the
// exact bound, at both ends of the range and for bad input, against GMP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/exit_status.h"
#include "cli/options.h"
#include "cli/prime_query_command.h"
#include "tests/cli/child_process.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/prime_oracle.h"

namespace {

const std::string BOUND = "3317044064679887385961981";
const std::string PROBABLE = " (確率的な判定: BPSW、精度 low、Miller-Rabin 4 回)";

struct QueryCase {
  std::vector<std::string> args;
  std::string out;  // exactly
  int status;
  std::string errPart;  // "" when nothing is written to stderr
};

void ExpectCase(const QueryCase& c) {
  std::string line;
  for (const std::string& arg : c.args) line += arg.substr(0, 40) + " ";
  SCOPED_TRACE(line);
  const RunResult run = RunCli(c.args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  if (c.errPart.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
  }
}

TEST(PrimeQueryTest, IsPrimeAroundTheExactBoundAndAtTheEnds) {
  const std::string below = OraclePreviousPrime(BOUND);
  const std::string above = OracleNextPrime(BOUND);
  const std::string top = PowerOfTwoPlus(1024, -1);
  const std::string topPrime = OraclePreviousPrime(top);
  const QueryCase cases[] = {
      {{"isprime", "0"}, "0: 素数でも合成数でもない\n", 1, ""},
      // p(2p - 1) above the bound, whose low-accuracy bases are all liars:
      // the strong Lucas test finds it out.
      {{"isprime", "35472603461165132824621153", "--accuracy=low"},
       "35472603461165132824621153: 合成数\n", 1, ""},
      {{"isprime", "1"}, "1: 素数でも合成数でもない\n", 1, ""},
      {{"isprime", "2"}, "2: 素数\n", 0, ""},
      {{"isprime", "0007"}, "7: 素数\n", 0, ""},
      // The bound is the strong pseudoprime to every base up to 41: the
      // random bases above the bound find it out; the primes next to it are
      // certain below it and probabilistic from it on.
      {{"isprime", DecimalPlus(BOUND, -1), BOUND, DecimalPlus(BOUND, 1)},
       DecimalPlus(BOUND, -1) + ": 合成数\n" + BOUND + ": 合成数\n" + DecimalPlus(BOUND, 1) + ": 合成数\n", 1,
       ""},
      {{"isprime", below, above}, below + ": 素数\n" + above + ": 素数" + PROBABLE + "\n", 0, ""},
      {{"isprime", "--accuracy=high", above},
       above + ": 素数 (確率的な判定: BPSW、精度 high、Miller-Rabin 6 回)\n", 0, ""},
      // Carmichael numbers; the second passes the strong tests to 2, 3, 5, 7.
      {{"isprime", "561", "3215031751"}, "561: 合成数\n3215031751: 合成数\n", 1, ""},
      {{"isprime", top, topPrime}, top + ": 合成数\n" + topPrime + ": 素数" + PROBABLE + "\n", 1,
       ""},
      {{"isprime", "7", "9", "11"}, "7: 素数\n9: 合成数\n11: 素数\n", 1, ""},
      // Bad input: nothing is answered, exit 2.
      {{"isprime", "7", "12a"}, "", 2, "zentrovar-cli: '12a': 整数の式として読めません (3 文字目)。0 から 2^1024 - 1 までの"},
      {{"isprime", PowerOfTwoPlus(1024, 0)}, "", 2, "までの 10 進数の数字か整数の式"},
      {{"isprime", "--", "-5"}, "", 2, "zentrovar-cli: '-5': "},
      {{"isprime", "--", "--help"}, "", 2, "zentrovar-cli: '--help': "},
      {{"isprime", "-5"}, "", 2, "オプション '-5' を認識できません"},
      {{"isprime", ""}, "", 2, "zentrovar-cli: '': "},
      // No number: they come from standard input (here empty).
      {{"isprime"}, "", 0, ""},
      {{"isprime", "7", "--count=2"}, "", 2, "オプション '--count' を認識できません"},
  };
  for (const QueryCase& c : cases) ExpectCase(c);
}

TEST(PrimeQueryTest, NextAndPreviousAgainstTheOracle) {
  const std::string top = PowerOfTwoPlus(1024, -1);
  const std::string topPrime = OraclePreviousPrime(top);
  const std::string above = OracleNextPrime(BOUND);
  const std::string below = OraclePreviousPrime(BOUND);
  const std::string note = "注: " + BOUND + " 以上の素数は確率的な判定です";
  // Five primes from 10^20, one after the other.
  std::string fromE20;
  std::string n = "100000000000000000000";
  for (int i = 0; i < 5; ++i) {
    n = OracleNextPrime(n);
    fromE20 += n + "\n";
  }
  const QueryCase cases[] = {
      {{"next", "0"}, "2\n", 0, ""},
      {{"next", "1"}, "2\n", 0, ""},
      {{"next", "2", "--count", "4"}, "3\n5\n7\n11\n", 0, ""},
      {{"next", "100000000000000000000", "--count=5", "--threads=3"}, fromE20, 0, ""},
      {{"next", DecimalPlus(BOUND, -1)}, above + "\n", 0, note},
      {{"prev", DecimalPlus(BOUND, 1)}, below + "\n", 0, ""},
      {{"prev", "100", "--count", "3"}, "97\n89\n83\n", 0, ""},
      {{"prev", "3"}, "2\n", 0, ""},
      // Fewer primes than asked: those there are, then the message.
      {{"prev", "12", "--count", "9"}, "11\n7\n5\n3\n2\n", 1, "より小さい素数は 5 個しかありません"},
      {{"prev", "2"}, "", 1, "より小さい素数はありません"},
      {{"prev", "0"}, "", 1, "より小さい素数はありません"},
      {{"prev", top}, topPrime + "\n", 0, note},
      {{"next", DecimalPlus(topPrime, -1), "--count", "2"}, topPrime + "\n", 1,
       "2^1024 - 1 以下に、より大きい素数は 1 個しかありません"},
      {{"next", top}, "", 1, "2^1024 - 1 以下に、より大きい素数はありません"},
      {{"next", "5", "7"}, "", 2, "余分な引数 '7' があります"},
      {{"next", "5", "--count=0"}, "", 2, "--count: 1 から 100000 までの整数を入力してください。"},
      {{"prev", "x"}, "", 2, "zentrovar-cli: 'x': "},
  };
  for (const QueryCase& c : cases) ExpectCase(c);
}

// isprime with no number reads standard input, one number a line, in the
// forms the arguments take; a bad line is named and the rest answered.
TEST(PrimeQueryTest, IsPrimeReadsStandardInput) {
  struct Case {
    std::string input;
    std::string out;
    int status;
    std::string err;
  } const cases[] = {
      {"7\n9\n10^18+3\n", "7: 素数\n9: 合成数\n1000000000000000003: 素数\n", EXIT_STATUS_FAILED, ""},
      // CR LF lines, blank lines, spaces around, no final line end.
      {"  2^61-1 \r\n\n\t\n13", "2305843009213693951: 素数\n13: 素数\n", EXIT_STATUS_OK, ""},
      {"", "", EXIT_STATUS_OK, ""},
      {"7\n1.5\n\x1b[31m\n11\n", "7: 素数\n11: 素数\n", EXIT_STATUS_BAD_INPUT,
       "zentrovar-cli: 標準入力 2 行目: '1.5': 整数になりません (小数を含みます)。0 から 2^1024 - 1 "
       "までの 10 進数の数字か整数の式 (1e9、2^64、10^18+3 など) で指定してください。\n"
       "zentrovar-cli: 標準入力 3 行目: '\\x1B[31m': 整数の式として読めません (1 文字目)。0 から "
       "2^1024 - 1 までの 10 進数の数字か整数の式 (1e9、2^64、10^18+3 など) で指定してください。\n"},
      // A line longer than any expression is refused as a whole.
      {std::string(5000, '1') + "\n3\n", "3: 素数\n", EXIT_STATUS_BAD_INPUT,
       "zentrovar-cli: 標準入力 1 行目: '" + std::string(40, '1') + "…': 0 から 2^1024 - 1 までの"},
      {std::string(5000, '+') + "1\n", "", EXIT_STATUS_BAD_INPUT,
       "zentrovar-cli: 標準入力 1 行目: '" + std::string(40, '+') + "…': 式が長すぎます"},
  };
  for (const Case& c : cases) {
    CapturedStream in, out, err;
    std::fwrite(c.input.data(), 1, c.input.size(), in.File());
    std::rewind(in.File());
    const CommandLine line = ParseCommandLine({"isprime", "-"});
    ASSERT_EQ(line.error, "");
    EXPECT_EQ(RunIsPrimeCommand(line.query, in.File(), out.File(), err.File()), c.status)
        << c.input.substr(0, 40);
    EXPECT_EQ(out.Text(), c.out) << c.input.substr(0, 40);
    EXPECT_EQ(err.Text().substr(0, c.err.size()), c.err) << c.input.substr(0, 40);
  }
}

// nth N [--start S]: the N-th prime from S on, counted by the sieve below
// 2^64 (across its blocks and threads), by the engine above.
TEST(PrimeQueryTest, NthPrimeFromItsStart) {
  const std::string top = PowerOfTwoPlus(64, 0);
  const std::string aboveTop = OracleNextPrime(top);
  const QueryCase cases[] = {
      {{"nth", "1"}, "2\n", 0, ""},
      {{"nth", "3"}, "5\n", 0, ""},
      {{"nth", "1", "--start", "7"}, "7\n", 0, ""},
      {{"nth", "2", "--start=7"}, "11\n", 0, ""},
      {{"nth", "1e6"}, "15485863\n", 0, ""},
      // pi(10^8) = 5761455: the last prime below 10^8 and the first above.
      {{"nth", "5761455", "--threads", "3"}, "99999989\n", 0, ""},
      {{"nth", "5761456", "--threads", "1"}, "100000007\n", 0, ""},
      {{"nth", "10^7", "--threads", "4"}, "179424673\n", 0, ""},
      {{"nth", "1", "--start", "2^64"}, aboveTop + "\n", 0, ""},
      {{"nth", "2", "--start", "10^30"},
       OracleNextPrime(OracleNextPrime(DecimalPlus("1000000000000000000000000000000", -1))) + "\n", 0,
       "注: 3317044064679887385961981 以上の素数は確率的な判定です"},
      {{"nth", "0"}, "", 2, "'0': 1 から 2^64 - 1 までの整数で指定してください。"},
      {{"nth", "2^64"}, "", 2, "1 から 2^64 - 1 までの整数で指定してください。"},
      {{"nth", "100001", "--start", "2^64"}, "", 2, "2^64 以上では 100000 番目までの素数しか"},
      {{"nth", "2", "--start", PowerOfTwoPlus(1024, -1)}, "", 1, "その番目の素数はありません"},
      {{"nth"}, "", 2, "数を指定してください"},
      {{"nth", "5", "7"}, "", 2, "余分な引数 '7' があります"},
      {{"nth", "5", "--count", "2"}, "", 2, "オプション '--count' を認識できません"},
  };
  for (const QueryCase& c : cases) ExpectCase(c);
  // The largest prime below 2^64, then the count goes on above it. The sieve
  // there first makes every prime below 2^32: over a second of one thread's
  // arithmetic, minutes under ThreadSanitizer (the threads' code runs above).
#if !defined(__SANITIZE_THREAD__)
  ExpectCase({{"nth", "1", "--start", "2^64-59"}, "18446744073709551557\n", 0, ""});
  ExpectCase({{"nth", "2", "--start", "2^64-59"}, aboveTop + "\n", 0, ""});
#endif
}

}  // namespace
