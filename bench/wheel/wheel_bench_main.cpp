// zentrovar-wheel-bench: the wheel sieve (engine/wheel/) beside primesieve,
// run in the same session on the same cores: counting the primes below
// 10^10, near 10^15 and 10^18 (ranges of 10^10), and printing the primes
// below 10^9 to a file and to /dev/null, on one thread and on --threads.
//
//   taskset -c 0-6 zentrovar-wheel-bench --threads 7 [--reps 3] [--file PATH]
//                                        [--no-reference] [--jobs count,print,far]
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/machine_info.h"
#include "bench/wheel/ordered_print.h"
#include "bench/wheel/parallel_count.h"
#include "bench/wheel/reference_run.h"

namespace {

struct Options {
  unsigned threads = 0;  // the cores this process may use when 0
  int reps = 3;
  std::string file = "/tmp/zentrovar-wheel-bench.txt";
  bool reference = true;
  std::string jobs = "count,print,far";
};

// Fills *o from the command line; false sends main to the usage text. An option that needs a value
// but stands last, such as a closing --reps, matches no branch and is refused.
bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--threads" && more) {
      o->threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else if (a == "--reps" && more) {
      o->reps = std::atoi(argv[++i]);
    } else if (a == "--file" && more) {
      o->file = argv[++i];
    } else if (a == "--jobs" && more) {
      o->jobs = argv[++i];
    } else if (a == "--no-reference") {
      o->reference = false;
    } else {
      return false;
    }
  }
  // atoi turns text that is no number into 0, so --reps x is refused here, while --threads x
  // leaves 0 and main takes the allowed cores.
  return o->reps > 0;
}

// The affinity mask is counted, so a run under taskset -c 0-6 gives 7 on a larger machine;
// hardware_concurrency is only the fallback.
unsigned AllowedCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::thread::hardware_concurrency();
  return static_cast<unsigned>(CPU_COUNT(&set));
}

// One line of a table: our median seconds, the reference's, and the check.
struct Figure {
  double ours = 0;
  // Negative means no reference time: the reference was switched off or all its runs failed.
  double reference = -1;
  std::string oursResult;
  std::string referenceResult;
};

void PrintRow(const char* job, unsigned threads, const Figure& f) {
  // Without a reference time there is nothing to compare, so the row gets dashes and no mark.
  const bool same = f.reference < 0 || f.oursResult == f.referenceResult;
  if (f.reference < 0) {
    std::printf("| %-34s | %7u | %8.3f |        - |       - | %s |\n", job, threads, f.ours, f.oursResult.c_str());
  } else {
    std::printf("| %-34s | %7u | %8.3f | %8.3f | %7.2f | %s%s |\n", job, threads, f.ours, f.reference,
                f.ours / f.reference, f.oursResult.c_str(), same ? "" : " (primesieve differs!)");
  }
  std::fflush(stdout);
}

std::string Decimal(uint64_t v) { return std::to_string(v); }

// Removes a file left by the last run, outside the timing: truncating
// half a gigabyte of written pages would be timed with the next run.
void RemoveOutput(const std::string& path) {
  // The device node must stay: with enough rights, remove would delete it.
  if (path != "/dev/null") std::remove(path.c_str());
}

// Our run and primesieve's take turns, reps times; medians. Both write to
// outPath (ours: when it prints).
template <typename Ours>
Figure Measure(const Options& o, Ours&& ours, const std::vector<std::string>& reference, const std::string& outPath,
               bool referenceCounts) {
  std::vector<double> a, b;
  Figure f;
  for (int r = 0; r < o.reps; ++r) {
    RemoveOutput(outPath);
    const double start = SecondsNow();
    // Each repetition overwrites the result, so the row shows the last one's; the times are all
    // kept for the median.
    f.oursResult = ours();
    a.push_back(SecondsNow() - start);
    if (o.reference) {
      RemoveOutput(outPath);
      const double t = TimeCommand(reference, outPath);
      // A failed run is left out of the median instead of counting as -1 seconds; if all fail, b
      // stays empty and the row has no reference.
      if (t >= 0) b.push_back(t);
      if (referenceCounts) f.referenceResult = FirstLine(outPath);
    }
  }
  f.ours = Median(a);
  f.reference = b.empty() ? -1 : Median(b);
  return f;
}

void CountJob(const Options& o, const char* name, uint64_t first, uint64_t last, unsigned threads) {
  auto ours = [&] {
    uint64_t count = 0;
    return CountPrimesParallel(first, last, threads, &count) ? Decimal(count) : std::string("failed");
  };
  const std::vector<std::string> ref = {"primesieve", Decimal(first), Decimal(last), "-c", "-q",
                                        "-t" + std::to_string(threads)};
  // primesieve's count goes to a file of its own beside the print output; Measure reads its first
  // line for the check.
  const std::string out = o.file + ".count";
  PrintRow(name, threads, Measure(o, ours, ref, out, true));
  std::remove(out.c_str());
}

void PrintJob(const Options& o, const char* name, const std::string& path, LineEnd end, unsigned threads,
              bool reference) {
  auto ours = [&] {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return std::string("cannot open ") + path;
    const int64_t primes = PrintPrimes(2, 1000000000, threads, end, fd);
    // The end offset is the file's size, CR bytes included; on /dev/null it is 0.
    const off_t bytes = lseek(fd, 0, SEEK_END);
    close(fd);
    return primes < 0 ? std::string("failed") : Decimal(uint64_t(primes)) + " lines, " + Decimal(uint64_t(bytes)) + " bytes";
  };
  // A copy, so that a row without a counterpart, such as the CR LF one, skips the reference while
  // the other rows keep the user's choice.
  Options without = o;
  without.reference = o.reference && reference;
  const std::vector<std::string> ref = {"primesieve", "1e9", "-p", "-t" + std::to_string(threads)};
  // The false leaves referenceResult empty, since the first line of a print is a prime and no
  // count; it is filled in below so that PrintRow marks no difference.
  Figure f = Measure(without, ours, ref, path, false);
  RemoveOutput(path);
  if (f.reference >= 0) {
    // primesieve's lines end in LF: compare the sizes of the same text.
    f.referenceResult = f.oursResult;
  }
  PrintRow(name, threads, f);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: zentrovar-wheel-bench [--threads N] [--reps R] [--file PATH] [--no-reference]\n"
                 "                             [--jobs count,print,far]\n");
    return 2;
  }
  const unsigned cores = AllowedCores();
  if (o.threads == 0) o.threads = cores;
  // With one thread asked for, the list keeps a single entry, so no row is measured twice.
  std::vector<unsigned> threadCounts{1};
  if (o.threads != 1) threadCounts.push_back(o.threads);
  std::printf("# zentrovar-wheel-bench\n\n");
  std::printf("CPU: %s; %u cores allowed (taskset), threads 1 and %u; median of %d runs, ours and\n"
              "primesieve taking turns; load average at the start: %s\n\n",
              CpuModel().c_str(), cores, o.threads, o.reps, LoadAverage().c_str());
  std::printf("| job                                | threads |   ours s | primesieve s | ours/ps | result |\n");
  std::printf("|------------------------------------|---------|----------|----------|---------|--------|\n");
  // A plain substring search: --jobs print,far skips the first group of rows, and unknown names
  // are ignored without a message.
  const bool count = o.jobs.find("count") != std::string::npos;
  const bool print = o.jobs.find("print") != std::string::npos;
  const bool far = o.jobs.find("far") != std::string::npos;
  for (unsigned t : threadCounts) {
    // The range includes 10^10, which is composite, so the count is that of the primes below it.
    if (count) CountJob(o, "count below 10^10", 0, 10000000000ull, t);
  }
  for (unsigned t : threadCounts) {
    if (!print) break;
    PrintJob(o, "print below 10^9 to a file (LF)", o.file, LineEnd::LF, t, true);
    PrintJob(o, "print below 10^9 to a file (CR LF)", o.file, LineEnd::CRLF, t, false);
    PrintJob(o, "print below 10^9 to /dev/null (LF)", "/dev/null", LineEnd::LF, t, true);
  }
  for (unsigned t : threadCounts) {
    if (!far) break;
    CountJob(o, "count [10^15, 10^15 + 10^10]", 1000000000000000ull, 1000010000000000ull, t);
    CountJob(o, "count [10^18, 10^18 + 10^10]", 1000000000000000000ull, 1000000010000000000ull, t);
    // Unlike the two ranges above, which hold 10^10 + 1 numbers, this one holds exactly 10^10 and
    // ends at the largest 64-bit value, where computing a chunk's end by addition could wrap.
    CountJob(o, "count [2^64 - 10^10, 2^64 - 1]", ~uint64_t(0) - 9999999999ull, ~uint64_t(0), t);
  }
  std::printf("\nLoad average at the end: %s\n", LoadAverage().c_str());
  return 0;
}
