#include "bench/wheel/ordered_print.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/wheel/sieving_prime_table.h"
#include "engine/wheel/wheel_sieve.h"

namespace {

// Numbers per chunk of the threaded print: about 600,000 lines (10 MB of
// text) below 10^9.
constexpr uint64_t PRINT_CHUNK = uint64_t(1) << 24;

bool WriteAll(int fd, const char* text, size_t bytes) {
  while (bytes > 0) {
    const ssize_t n = write(fd, text, bytes);
    if (n <= 0) return false;
    text += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

// Sieves [first, last] with sieve, appending the lines to text; returns
// the number of primes, or -1 when the sieve failed. flushAt > 0 writes
// text to fd whenever it grows past flushAt bytes.
int64_t SieveLines(WheelSieve& sieve, const SievingPrimeTable& table, uint64_t first, uint64_t last, LineEnd end,
                   std::string* text, int fd, size_t flushAt) {
  if (!sieve.Start(first, last, 1, &table)) return -1;
  int64_t primes = 0;
  while (sieve.Next()) {
    const uint64_t count = sieve.Count();
    const size_t old = text->size();
    text->resize(old + count * DECIMAL_LINE_MAX);
    char* at = &(*text)[old];
    sieve.ForEachPrime([&at, end](uint64_t p) { at = WriteDecimalLine(at, p, end); });
    text->resize(static_cast<size_t>(at - text->data()));
    primes += static_cast<int64_t>(count);
    if (flushAt > 0 && text->size() >= flushAt) {
      if (!WriteAll(fd, text->data(), text->size())) return -1;
      text->clear();
    }
  }
  return sieve.Failed() ? -1 : primes;
}

int64_t PrintOnOneThread(const SievingPrimeTable& table, uint64_t first, uint64_t last, LineEnd end, int fd) {
  WheelSieve sieve;
  std::string text;
  const int64_t primes = SieveLines(sieve, table, first, last, end, &text, fd, size_t(1) << 20);
  if (primes < 0 || !WriteAll(fd, text.data(), text.size())) return -1;
  return primes;
}

// The chunks in flight: a ring of two buffers per worker. Worker w takes
// chunk i from the shared index, waits until slot i % slots is free,
// fills it and marks it full; the writer empties the slots in chunk order.
struct PrintRing {
  struct Slot {
    std::string text;
    int64_t primes = 0;
    bool full = false;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Slot> slots;
  uint64_t written = 0;  // chunks written
  bool failed = false;
};

}  // namespace

int64_t PrintPrimes(uint64_t first, uint64_t last, unsigned threads, LineEnd end, int fd) {
  SievingPrimeTable table;
  if (!table.Build(SievingPrimeBound(last))) return -1;
  if (threads <= 1) return PrintOnOneThread(table, first, last, end, fd);
  const uint64_t chunks = (last - first) / PRINT_CHUNK + 1;
  PrintRing ring;
  ring.slots.resize(2 * threads);
  std::atomic<uint64_t> next{0};
  auto work = [&] {
    WheelSieve sieve;
    std::string text;
    for (uint64_t i = next++; i < chunks; i = next++) {
      const uint64_t from = first + i * PRINT_CHUNK;
      const uint64_t to = last - from < PRINT_CHUNK ? last : from + PRINT_CHUNK - 1;
      text.clear();
      const int64_t primes = SieveLines(sieve, table, from, to, end, &text, fd, 0);
      std::unique_lock<std::mutex> hold(ring.lock);
      PrintRing::Slot& slot = ring.slots[i % ring.slots.size()];
      ring.changed.wait(hold, [&] { return ring.failed || (!slot.full && i - ring.written < ring.slots.size()); });
      if (ring.failed) return;
      if (primes < 0) {
        ring.failed = true;
        ring.changed.notify_all();
        return;
      }
      slot.text.swap(text);
      slot.primes = primes;
      slot.full = true;
      ring.changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  int64_t total = 0;
  std::string text;
  for (uint64_t i = 0; i < chunks; ++i) {
    PrintRing::Slot* slot;
    {
      std::unique_lock<std::mutex> hold(ring.lock);
      slot = &ring.slots[i % ring.slots.size()];
      ring.changed.wait(hold, [&] { return ring.failed || slot->full; });
      if (ring.failed) break;
      text.swap(slot->text);
      total += slot->primes;
    }
    const bool ok = WriteAll(fd, text.data(), text.size());
    std::lock_guard<std::mutex> hold(ring.lock);
    slot->full = false;
    ++ring.written;
    if (!ok) ring.failed = true;
    ring.changed.notify_all();
  }
  for (std::thread& thread : pool) thread.join();
  return ring.failed ? -1 : total;
}
