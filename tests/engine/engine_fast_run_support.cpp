/*
 * Runs the engine's fast path with a chosen delivery form and checks the result against a list
 * worked out with GMP on one thread. RunFast fills a RunResult through the callbacks while the
 * workers run, then adds the counters and flags once Wait has returned. Enumerate builds the
 * expected primes without using the engine, and DeliveredExactly compares such a list with what
 * the callbacks stored.
 */
#include "tests/engine/engine_fast_run.h"

#include <gmp.h>

namespace {

// The 2 extra bytes are for a minus sign and the terminating zero. The size may be one digit too
// large, so the string is built up to the zero, not from the vector's size.
std::string MpzText(const mpz_t v) {
  std::vector<char> text(mpz_sizeinbase(v, 10) + 2);
  mpz_get_str(text.data(), 10, v);
  return text.data();
}

int CollectText(const char* text, void* data) {
  static_cast<RunResult*>(data)->texts.push_back(text);
  return 1;
}

// A run's block callback that refuses one block.
struct Refusing {
  RunResult* run;
  int refuse;
};

// The number of blocks stored so far is the index of the current one: with refuse 2, blocks 0 and
// 1 are stored and the third call returns 0. A refused block is not stored, and a refuse of -1
// matches no block.
int CollectOrRefuse(const PrimeBlock* block, void* data) {
  Refusing* refusing = static_cast<Refusing*>(data);
  if (static_cast<int>(refusing->run->blocks.size()) == refusing->refuse) return 0;
  return CollectBlock(block, refusing->run);
}

int FormOf(Delivery delivery) {
  switch (delivery) {
    case Delivery::CRLF_BLOCKS:
      return PRIME_TEXT_CRLF;
    case Delivery::LF_BLOCKS:
      return PRIME_TEXT_LF;
    case Delivery::NEWEST_BLOCKS:
      return PRIME_TEXT_NEWEST;
    default:
      return PRIME_TEXT_NONE;
  }
}

}  // namespace

int CollectBlock(const PrimeBlock* block, void* data) {
  RunResult* run = static_cast<RunResult*>(data);
  run->blocks.emplace_back(block->text, block->bytes);
  run->blockPrimes.push_back(block->primes);
  run->blockNewest.emplace_back(block->text + block->newestBegin, block->newestDigits);
  run->blockLines.push_back(block->lines ? 1 : 0);
  return 1;
}

Expected Enumerate(const std::string& start, int oddOnly, uint32_t count, const std::string& end) {
  Expected expected;
  mpz_t v, last, top;
  mpz_init_set_str(v, start.c_str(), 10);
  mpz_init_set_str(last, end.empty() ? "0" : end.c_str(), 10);
  mpz_init(top);
  mpz_ui_pow_ui(top, 2, 1024);
  for (;;) {
    // A given end is exclusive and makes count irrelevant. Without an end, a count of 0 gives an
    // empty result.
    if (!end.empty() ? mpz_cmp(v, last) >= 0 : expected.decided == count) break;
    ++expected.handedOut;
    // Negative candidates are handed out but not decided. The sign test also keeps them from GMP,
    // which judges the absolute value and would call -7 prime.
    if (mpz_sgn(v) >= 0) {
      ++expected.decided;
      if (mpz_probab_prime_p(v, 30) > 0) expected.primes.push_back(MpzText(v));
    }
    // An even candidate steps by 1 even with oddOnly, so a start of 2 gives 2, 3, 5, 7.
    mpz_add_ui(v, v, oddOnly && mpz_odd_p(v) ? 2 : 1);
    if (mpz_cmp(v, top) >= 0) {
      // Subtracting 2^1024 keeps the step's remainder: 2^1024 - 1 goes on to 0 with a step of 1,
      // and to 1 with a step of 2.
      mpz_sub(v, v, top);
      expected.wrapped = true;
    }
  }
  mpz_clears(v, last, top, nullptr);
  return expected;
}

RunResult RunFast(const FastSetup& setup) {
  CPrimeEngine engine;
  RunResult run;
  // The callback gets a pointer to this local, so it has to live until Wait has seen the workers
  // end.
  Refusing refusing{&run, setup.refuseBlock};
  engine.Reset();
  engine.SetTestStrategy(TEST_FAST);
  engine.SetLimit(setup.limitKind, setup.count);
  engine.SetOddOnly(setup.oddOnly);
  engine.SetRounds(4);
  engine.SetSieveLimit(setup.sieveLimit);
  if (setup.delivery == Delivery::TEXTS) {
    engine.SetPrimeCallback(CollectText, &run);
  } else if (setup.delivery != Delivery::NONE) {
    engine.SetPrimeBlockCallback(CollectOrRefuse, FormOf(setup.delivery), &refusing);
  }
  EXPECT_EQ(engine.SetStartValue(setup.start.c_str()), 1);
  EXPECT_EQ(engine.SetEndValue(setup.end.c_str()), 1);
  EXPECT_EQ(engine.Start(setup.threads, 1), 1);
  EXPECT_EQ(engine.Wait(), WAIT_OBJECT_0);
  run.fit = engine.GetCounters(&run.handedOut, &run.tested, &run.primes);
  engine.GetFlags(&run.aborted, &run.error);
  run.overflow = engine.IsOverflow();
  return run;
}

::testing::AssertionResult DeliveredExactly(const RunResult& run, Delivery delivery,
                                            const std::vector<std::string>& primes) {
  if (delivery == Delivery::NONE) {
    if (run.texts.empty() && run.blocks.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a run without delivery delivered";
  }
  if (delivery == Delivery::TEXTS) {
    if (!run.blocks.empty()) return ::testing::AssertionFailure() << "blocks with the text callback";
    if (run.texts == primes) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.texts.size() << " texts, " << primes.size()
                                         << " primes expected, or another order";
  }
  if (!run.texts.empty()) return ::testing::AssertionFailure() << "texts with a block callback";
  const std::string end = delivery == Delivery::CRLF_BLOCKS ? "\r\n" : "\n";
  std::size_t next = 0;  // the first prime of the block
  for (std::size_t b = 0; b < run.blocks.size(); ++b) {
    const uint32_t count = run.blockPrimes[b];
    // Checked before primes is indexed: a count of 0 in the first block would make next + count -
    // 1 wrap around.
    if (count == 0 || next + count > primes.size()) {
      return ::testing::AssertionFailure() << "block " << b << " says " << count << " primes";
    }
    std::string expected;
    if (delivery == Delivery::NEWEST_BLOCKS) {
      // With blocks of 3 and 2 primes, the texts must be primes[2] and primes[4].
      expected = primes[next + count - 1];
    } else {
      for (std::size_t k = next; k < next + count; ++k) expected += primes[k] + end;
    }
    if (run.blocks[b] != expected) {
      return ::testing::AssertionFailure() << "block " << b << " is \"" << run.blocks[b].substr(0, 80)
                                           << "\", not \"" << expected.substr(0, 80) << "\"";
    }
    // Where the block says its newest prime lies, and what it holds.
    if (run.blockNewest[b] != primes[next + count - 1]) {
      return ::testing::AssertionFailure() << "block " << b << " says its newest prime is \""
                                           << run.blockNewest[b] << "\", not " << primes[next + count - 1];
    }
    if (run.blockLines[b] != (delivery == Delivery::NEWEST_BLOCKS ? 0 : 1)) {
      return ::testing::AssertionFailure() << "block " << b << " says lines " << run.blockLines[b];
    }
    next += count;
  }
  // The loop accepts blocks that stop early, so primes missing at the end show up only here.
  if (next != primes.size()) {
    return ::testing::AssertionFailure() << "the blocks hold " << next << " primes, not "
                                         << primes.size();
  }
  return ::testing::AssertionSuccess();
}
