// --kernel on the search command: on every kernel family this machine runs,
// a search at 1024 bits (above the exact bound: the batch families test its
// survivors eight at a time) gives GMP's primes, its report names the
// family, and the family in force before the command is back after it; and
// none prints a composite built to fool the rounds.
#include <gtest/gtest.h>

#include <gmp.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/prime_query_command.h"
#include "cli/search_command.h"
#include "console/search_kernel.h"
#include "console/exit_status.h"
#include "tests/cli/command_streams.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/prime_oracle.h"
#include "tests/common/kernel_families.h"
#include "words/mw_kernels.h"
#include "words/mw_mont.h"

namespace {

TEST(SearchKernelTest, EveryFamilyFindsGmpsPrimesAndTheReportNamesIt) {
  const std::string start = PowerOfTwoPlus(1023, 5001);
  const std::string expected = OraclePrimes(start, "", 2000, 1, "\n");
  const ScratchFile reportFile("zentrovar-kernel");
  const std::string& name = reportFile.Path();
  ASSERT_FALSE(name.empty());
  const MwKernelFamily before = mw_mont_kernel_family();
  for (const MwKernelFamily family : zv_test::AvailableKernelFamilies()) {
    const std::string kernel = mw_kernel_family_name(family);
    SCOPED_TRACE(kernel);
    const CommandLine line =
        ParseCommandLine({"search", "--start", start, "--count=2000", "--threads=3",
                          "--kernel=" + kernel, "--report", name});
    ASSERT_EQ(line.error, "");
    CapturedStream out, err;
    ASSERT_EQ(RunSearchCommand(line.search, out.File(), err.File()), EXIT_STATUS_OK) << err.Text();
    EXPECT_EQ(out.Text(), expected);
    JsonValue report;
    ASSERT_TRUE(ReadJson(ReadWholeFile(name), &report));
    EXPECT_EQ(report["kernel_family"].text, kernel);
    EXPECT_EQ(report["machine"]["search_kernels"].text, kernel);
    EXPECT_EQ(mw_mont_kernel_family(), before);
  }
}

// 4211448887329 x 8422897774657, of the form p(2p - 1) and above the exact
// bound: the generator's bases for the low accuracy's rounds are strong
// liars for it, and base 2 is one too. The strong Lucas test keeps it out of
// a search and of prev on every family, at any thread count.
TEST(SearchKernelTest, NoFamilyPrintsTheCompositeThatFoolsTheLowAccuracysBases) {
  const std::string composite = "35472603461165132824621153";
  const std::string start = "35472603461165132824620647";
  const std::string expected = OraclePrimes(start, "", 365, 1, "\n");
  ASSERT_EQ(expected.find(composite), std::string::npos);
  const MwKernelFamily before = mw_mont_kernel_family();
  for (const MwKernelFamily family : zv_test::AvailableKernelFamilies()) {
    const std::string kernel = mw_kernel_family_name(family);
    for (const char* threads : {"--threads=1", "--threads=3"}) {
      SCOPED_TRACE(kernel + " " + threads);
      const CommandLine line = ParseCommandLine({"search", "--start", start, "--count=365",
                                                 "--accuracy=low", threads, "--kernel=" + kernel});
      ASSERT_EQ(line.error, "");
      CapturedStream out, err;
      ASSERT_EQ(RunSearchCommand(line.search, out.File(), err.File()), EXIT_STATUS_OK)
          << err.Text();
      EXPECT_EQ(out.Text(), expected);
    }
    SCOPED_TRACE(kernel + " prev");
    const zv_test::FamilyScope scope(family);
    const CommandLine line =
        ParseCommandLine({"prev", "35472603461165132824621154", "--count=2", "--accuracy=low"});
    ASSERT_EQ(line.error, "");
    CapturedStream out, err;
    ASSERT_EQ(RunNeighbourCommand(line.query, false, out.File(), err.File()), EXIT_STATUS_OK);
    const std::string first = OraclePreviousPrime(DecimalPlus(composite, 1));
    EXPECT_EQ(out.Text(), first + "\n" + OraclePreviousPrime(first) + "\n");
  }
  EXPECT_EQ(mw_mont_kernel_family(), before);
}

// The decimal text of v.
std::string DecimalText(const mpz_t v) {
  std::vector<char> text(mpz_sizeinbase(v, 10) + 2);
  mpz_get_str(text.data(), 10, v);
  return text.data();
}

// Whether odd n > 3 passes the strong test to base a (GMP).
bool PassesStrongTest(const mpz_t n, unsigned long a) {
  mpz_t nMinus1, d, x;
  mpz_inits(nMinus1, d, x, nullptr);
  mpz_sub_ui(nMinus1, n, 1);
  const unsigned long s = mpz_scan1(nMinus1, 0);
  mpz_tdiv_q_2exp(d, nMinus1, s);
  mpz_set_ui(x, a);
  mpz_powm(x, x, d, n);
  bool passes = mpz_cmp_ui(x, 1) == 0 || mpz_cmp(x, nMinus1) == 0;
  for (unsigned long r = 1; r < s && !passes; ++r) {
    mpz_powm_ui(x, x, 2, n);
    passes = mpz_cmp(x, nMinus1) == 0;
  }
  mpz_clears(nMinus1, d, x, nullptr);
  return passes;
}

// n = p q r with q = 53 (p - 1) + 1 and r = 61 (p - 1) + 1 for a prime p
// chosen so that q and r are prime, all three are 3 mod 4 with every prime
// up to 41 a quadratic non-residue mod each, and p - 1, q - 1, r - 1 divide
// n - 1. Then a^((n - 1)/2) = -1 mod each factor for every prime a <= 41, and
// n passes the strong test to every base 2 .. 41 (the bases the exact bound
// rests on). The constructed p gives n of 227, 547 and 1014 bits.
std::string BuiltToPassTheBasesUpTo41(const char* p) {
  mpz_t n, q, r;
  mpz_inits(n, q, r, nullptr);
  mpz_set_str(n, p, 10);
  mpz_sub_ui(q, n, 1);
  mpz_mul_ui(r, q, 61);
  mpz_add_ui(r, r, 1);
  mpz_mul_ui(q, q, 53);
  mpz_add_ui(q, q, 1);
  EXPECT_NE(mpz_probab_prime_p(n, 30), 0) << p;
  EXPECT_NE(mpz_probab_prime_p(q, 30), 0) << p;
  EXPECT_NE(mpz_probab_prime_p(r, 30), 0) << p;
  mpz_mul(n, n, q);
  mpz_mul(n, n, r);
  for (unsigned long a = 2; a <= 41; ++a) EXPECT_TRUE(PassesStrongTest(n, a)) << p << ", base " << a;
  const std::string text = DecimalText(n);
  mpz_clears(n, q, r, nullptr);
  return text;
}

// Composites built to pass the rounds are never called prime: not by a
// search, isprime, next or prev, at any accuracy, on any family. Among them
// numbers that pass the strong test to every base 2 .. 41 (a search that
// trusted those bases above the exact bound would print them), of the sizes
// of the batch families' 5, 10 and 20 digits, and a Carmichael number.
TEST(SearchKernelTest, NoFamilyCallsACompositeBuiltToPassTheBasesPrime) {
  std::vector<std::string> composites = {
      BuiltToPassTheBasesUpTo41("3878700545342064256963"),
      BuiltToPassTheBasesUpTo41("510543465263415018617019360517855836147933902643889003"),
      BuiltToPassTheBasesUpTo41("3376653576601805984977024333447669876658464210897970108286954478"
                                "2673416080726567079237225644331472243"),
  };
  {
    // The first Carmichael number (6k + 1)(12k + 1)(18k + 1) with k >= 2^41.
    mpz_t f[3], n;
    mpz_inits(f[0], f[1], f[2], n, nullptr);
    for (unsigned long k = 1ul << 41;; ++k) {
      for (int i = 0; i < 3; ++i) mpz_set_ui(f[i], 6 * (i + 1) * k + 1);
      if (mpz_probab_prime_p(f[0], 30) && mpz_probab_prime_p(f[1], 30) &&
          mpz_probab_prime_p(f[2], 30)) {
        break;
      }
    }
    mpz_mul(n, f[0], f[1]);
    mpz_mul(n, n, f[2]);
    composites.push_back(DecimalText(n));
    mpz_clears(f[0], f[1], f[2], n, nullptr);
  }
  const MwKernelFamily before = mw_mont_kernel_family();
  for (const std::string& composite : composites) {
    ASSERT_NE(OracleNextPrime(DecimalPlus(composite, -1)), composite);
    // The 200 odd candidates from n - 200, n among them.
    const std::string start = DecimalPlus(composite, -200);
    const std::string expected = OraclePrimes(start, "", 200, 1, "\n");
    const std::string next = OracleNextPrime(composite) + "\n";
    const std::string prev = OraclePreviousPrime(composite) + "\n";
    for (const MwKernelFamily family : zv_test::AvailableKernelFamilies()) {
      const std::string kernel = mw_kernel_family_name(family);
      for (const char* accuracy : {"--accuracy=low", "--accuracy=medium", "--accuracy=high"}) {
        SCOPED_TRACE(composite.substr(0, 20) + "... " + kernel + " " + accuracy);
        const CommandLine search = ParseCommandLine({"search", "--start", start, "--count=200",
                                                     accuracy, "--threads=2", "--kernel=" + kernel});
        ASSERT_EQ(search.error, "");
        CapturedStream out, err;
        ASSERT_EQ(RunSearchCommand(search.search, out.File(), err.File()), EXIT_STATUS_OK)
            << err.Text();
        EXPECT_EQ(out.Text(), expected);

        const zv_test::FamilyScope scope(family);
        const CommandLine isPrime = ParseCommandLine({"isprime", composite, accuracy});
        ASSERT_EQ(isPrime.error, "");
        CapturedStream isOut, isErr;
        EXPECT_EQ(RunIsPrimeCommand(isPrime.query, nullptr, isOut.File(), isErr.File()),
                  EXIT_STATUS_FAILED);
        EXPECT_EQ(isOut.Text(), composite + ": 合成数\n");
      }
      // next and prev at the fewest rounds only (each searches a block of
      // its own, the costliest part here; more rounds only add bases).
      SCOPED_TRACE(composite.substr(0, 20) + "... " + kernel + " next, prev");
      const zv_test::FamilyScope scope(family);
      for (const bool after : {true, false}) {
        const CommandLine query =
            ParseCommandLine({after ? "next" : "prev", DecimalPlus(composite, after ? -1 : 1),
                              "--accuracy=low", "--threads=1"});
        ASSERT_EQ(query.error, "");
        CapturedStream queryOut, queryErr;
        ASSERT_EQ(RunNeighbourCommand(query.query, after, queryOut.File(), queryErr.File()),
                  EXIT_STATUS_OK);
        EXPECT_EQ(queryOut.Text(), after ? next : prev);
      }
    }
  }
  EXPECT_EQ(mw_mont_kernel_family(), before);
}

// ZENTROVAR_KERNEL falls back to the fastest family when it names none that
// runs here; the front ends then say so (a bad --kernel is refused).
TEST(SearchKernelTest, AnUnknownOrUnavailableEnvironmentFamilyIsSaid) {
  const std::string fastest = mw_kernel_family_name(mw_kernel_family_fastest());
  struct Case {
    const char* value;
    std::string warning;  // "" for none
  } const cases[] = {
      {nullptr, ""},
      {"", ""},
      {"bogus", "ZENTROVAR_KERNEL=bogus はカーネル系列の名前ではありません (portable, x86, adx, ifma, "
                "ifma-emulated)。" + fastest + " を使います"},
      {"\x1b[2J", "ZENTROVAR_KERNEL=\\x1B[2J はカーネル系列の名前ではありません"},
      {"portable", ""},
      {"ifma-emulated", ""},
  };
  for (const Case& c : cases) {
    const std::string warning = KernelEnvironmentWarning(c.value);
    EXPECT_EQ(warning.substr(0, c.warning.size()), c.warning) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(warning.empty(), c.warning.empty()) << warning;
  }
  for (const char* name : {"x86", "adx", "ifma"}) {
    MwKernelFamily family;
    ASSERT_TRUE(mw_kernel_family_from_name(name, &family));
    const std::string warning = KernelEnvironmentWarning(name);
    if (mw_kernel_family_available(family)) {
      EXPECT_EQ(warning, "") << name;
    } else {
      EXPECT_EQ(warning, std::string("ZENTROVAR_KERNEL=") + name + " はこのプロセッサーでは使えません。" +
                             fastest + " を使います");
    }
  }
}

}  // namespace
