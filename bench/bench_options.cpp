/*
 * Reads the command line into a BenchOptions that already holds the defaults, so an option that is
 * not given keeps its value. Arguments are taken from left to right; ValueOf splits off the text
 * after the equals sign, and the option's own branch checks it, mostly through ParseLong or
 * ParseBitsList. The first bad argument ends the parse with a message, and options read before it
 * stay changed. A repeated option replaces the earlier value.
 */
#include "bench/bench_options.h"

#include <cstdlib>
#include <cstring>

#include "words/mw_kernels.h"

namespace {

// "256,512" gives 256, steps over the comma, then gives 512. An empty text or an empty entry
// before a number fails, while one trailing comma is accepted. out is cleared first, so the
// defaults are gone even when the list is refused.
bool ParseBitsList(const char* text, std::vector<int>* out) {
  out->clear();
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    long bits = std::strtol(p, &end, 10);
    // Tested as long, before the cast to int; a number too large for long comes back as LONG_MAX
    // and is refused as well.
    if (end == p || bits < 16 || bits > 1024) return false;
    out->push_back(int(bits));
    p = end;
    if (*p == ',') ++p;
    else if (*p) return false;
  }
  return !out->empty();
}

// Both bounds are allowed, and the whole text must be the number: "12x" fails. *out is written on
// success only.
bool ParseLong(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end || value < low || value > high) return false;
  *out = value;
  return true;
}

// "--name=value": the value, or null when arg is not that option.
const char* ValueOf(const char* arg, const char* name) {
  size_t n = std::strlen(name);
  // When the first n characters match, arg[n] is at worst the terminator. "--bits=" gives an empty
  // text, not null, so it is reported as a bad value and not as an unknown option.
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return nullptr;
  return arg + n + 1;
}

}  // namespace

const char* BenchUsage() {
  // The defaults named here are typed by hand and must follow those in BenchOptions.
  return "usage: zentrovar-bench [options]\n"
         "  --bits=LIST        pipeline sizes in bits (default 256,512,768,1024)\n"
         "  --micro-bits=LIST  sizes of the single operations (default 512,1024)\n"
         "  --batch-bits=LIST  sizes of the eight-lane batch figures (default\n"
         "                     256,512,768,1024)\n"
         "  --threads=N        the 'all cores' thread count (default: every core)\n"
         "  --seconds=S        length of one timed pipeline run (default 1)\n"
         "  --reps=N           repetitions of every figure; medians shown (default 3)\n"
         "  --check=N          candidates of the prime-count check (default 2000, 0 skips)\n"
         "  --no-micro         skip the single operations\n"
         "  --no-batch         skip the eight-lane batch figures\n"
         "  --no-pipeline      skip the benchmark's candidate pipeline\n"
         "  --no-search        skip the search pipeline\n"
         "  --sieve-limit=N    the GMP sieve pipeline sieves by the odd primes below N\n"
         "                     (default 16777216 = 2^24)\n"
         "  --kernel=NAME      the search's kernel family: portable, x86, adx, ifma or\n"
         "                     ifma-emulated (default: the fastest that runs here)\n"
         "  --engine-only      only the engine on one thread, Sync off, for --seconds\n"
         "                     per size (to run under a profiler)\n";
}

bool ParseBenchOptions(int argc, char** argv, BenchOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    long number = 0;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      // The empty message is what tells the caller that help was asked for.
      error->clear();
      return false;
    } else if (std::strcmp(arg, "--no-micro") == 0) {
      options->micro = false;
    } else if (std::strcmp(arg, "--no-batch") == 0) {
      options->batch = false;
    } else if (std::strcmp(arg, "--no-pipeline") == 0) {
      options->pipeline = false;
    } else if (std::strcmp(arg, "--no-search") == 0) {
      options->search = false;
    } else if ((value = ValueOf(arg, "--sieve-limit"))) {
      if (!ParseLong(value, 5, 1l << 31, &number)) {
        *error = "--sieve-limit wants 5 to 2^31";
        return false;
      }
      // The top value 2^31 fits a 32-bit unsigned but not an int.
      options->sieveLimit = unsigned(number);
    } else if ((value = ValueOf(arg, "--kernel"))) {
      MwKernelFamily family;
      if (!mw_kernel_family_from_name(value, &family)) {
        *error = "--kernel wants portable, x86, adx, ifma or ifma-emulated";
        return false;
      }
      // Checked here, because main installs the family without asking again.
      if (!mw_kernel_family_available(family)) {
        *error = std::string("the kernel family ") + value + " does not run on this processor";
        return false;
      }
      options->kernel = family;
    } else if (std::strcmp(arg, "--engine-only") == 0) {
      options->engineOnly = true;
    } else if ((value = ValueOf(arg, "--bits"))) {
      if (!ParseBitsList(value, &options->pipelineBits)) {
        *error = "--bits wants sizes from 16 to 1024, separated by commas";
        return false;
      }
    } else if ((value = ValueOf(arg, "--micro-bits"))) {
      if (!ParseBitsList(value, &options->microBits)) {
        *error = "--micro-bits wants sizes from 16 to 1024, separated by commas";
        return false;
      }
    } else if ((value = ValueOf(arg, "--batch-bits"))) {
      if (!ParseBitsList(value, &options->batchBits)) {
        *error = "--batch-bits wants sizes from 16 to 1024, separated by commas";
        return false;
      }
    } else if ((value = ValueOf(arg, "--threads"))) {
      // 0 is refused; all cores are chosen by leaving the option out.
      if (!ParseLong(value, 1, 100, &number)) {
        *error = "--threads wants 1 to 100";
        return false;
      }
      options->threads = unsigned(number);
    } else if ((value = ValueOf(arg, "--seconds"))) {
      char* end = nullptr;
      double s = std::strtod(value, &end);
      // The negated range also refuses "nan", which strtod accepts: both comparisons are false for
      // it.
      if (end == value || *end || !(s >= 0.05 && s <= 600)) {
        *error = "--seconds wants 0.05 to 600";
        return false;
      }
      options->seconds = s;
    } else if ((value = ValueOf(arg, "--reps"))) {
      if (!ParseLong(value, 1, 101, &number)) {
        *error = "--reps wants 1 to 101";
        return false;
      }
      options->reps = int(number);
    } else if ((value = ValueOf(arg, "--check"))) {
      if (!ParseLong(value, 0, 100000000, &number)) {
        *error = "--check wants 0 to 100000000";
        return false;
      }
      options->checkCount = unsigned(number);
    } else {
      *error = std::string("unknown option ") + arg;
      return false;
    }
  }
  return true;
}
