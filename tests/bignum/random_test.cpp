// The per-thread default generator and the shape of random values.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "bignum/bignum.h"
#include "tests/bignum/gmp_oracle.h"

namespace {

// Runs fn on a new thread, whose generator state starts at 1, and hands its
// result back to the test thread.
template <typename Fn>
auto InFreshThread(Fn fn) -> decltype(fn()) {
  decltype(fn()) result{};
  std::thread worker([&] { result = fn(); });
  // join() orders the worker's write to result before the read below, and it must run before
  // worker is destroyed, because destroying a joinable std::thread ends the program.
  worker.join();
  return result;
}

// An independent model of the documented sequence of bn_rand16.
std::vector<int> ModelRand16(int n) {
  std::vector<int> values;
  uint32_t state = 1;
  // One step of the generator: the uint32_t state wraps modulo 2^32, and bits 16 to 30 form a
  // 15-bit draw.
  auto draw = [&state] {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFFu);
  };
  for (int i = 0; i < n; ++i) {
    // Each value uses up two steps. From state 1 the draws are 41 (0x0029) and 18467 (0x4823), and
    // their XOR is 0x480A.
    int first = draw();
    values.push_back(first ^ draw());
  }
  return values;
}

// Advances the state of whichever thread calls it, so a test that expects the sequence from its
// start must call it inside InFreshThread.
std::vector<int> DrawRand16(int n) {
  std::vector<int> values;
  for (int i = 0; i < n; ++i) values.push_back(bn_rand16(nullptr));
  return values;
}

// Literal values pin the sequence without going through ModelRand16, so a mistake shared by the
// model and the generator would still show here.
TEST(DefaultGenerator, FirstLimbsOfAFreshThreadAre480AAnd7F3A) {
  std::vector<int> first = InFreshThread([] { return DrawRand16(2); });
  EXPECT_EQ(first, (std::vector<int>{0x480A, 0x7F3A}));
}

TEST(DefaultGenerator, EveryThreadReplaysTheSameSequenceWhateverOthersDraw) {
  DrawRand16(17);  // this thread's state must not leak into new threads
  const std::vector<int> expected = ModelRand16(5000);
  std::vector<int> one = InFreshThread([] { return DrawRand16(5000); });
  std::vector<int> two = InFreshThread([] { return DrawRand16(5000); });
  EXPECT_EQ(one, expected);
  EXPECT_EQ(two, expected);
  for (int v : one) ASSERT_LT(v, 0x8000) << "bit 15 must stay clear";
}

// A source that replays a script and counts its calls; it also checks that
// the data pointer is passed through.
struct Script {
  std::vector<int> values;
  size_t calls = 0;
};

// Calls past the end of the script return a filler but are still counted, so a surplus draw shows
// up in the comparison of calls.
int ScriptedSource(void* data) {
  auto* script = static_cast<Script*>(data);
  int v = script->calls < script->values.size() ? script->values[script->calls] : 0x5A5A;
  ++script->calls;
  return v;
}

struct RandomBitsCase {
  const char* what;
  int bits;
  std::vector<int> script;
  std::vector<uint16_t> limbs;  // expected magnitude, least significant first
  // 1 for non-negative, 0 for negative: the low bit of the call after the last limb. A zero
  // magnitude expects 1.
  int sign;
  // One call per started 16 bits, plus one for the sign unless the magnitude is zero: 20 bits take
  // 2 + 1 = 3.
  size_t calls;
};

class RandomBitsShape : public ::testing::TestWithParam<RandomBitsCase> {};

TEST_P(RandomBitsShape, TakesLimbsThenSignFromTheSource) {
  const RandomBitsCase& c = GetParam();
  Script script{c.script};
  BigNum x = zv_test::DirtyRecord();
  // Starting from the negative sign shows that the zero cases, which expect 1, have their sign
  // written and not left over.
  x.sign = 0;
  EXPECT_EQ(bn_random_bits(&x, c.bits, ScriptedSource, &script), &x);
  EXPECT_EQ(script.calls, c.calls);
  ASSERT_TRUE(zv_test::IsNormalForm(x));
  EXPECT_EQ(x.sign, c.sign);
  EXPECT_EQ(std::vector<uint16_t>(x.limbs, x.limbs + x.count), c.limbs);
}

// In the 20-bit case the second limb keeps 20 - 16 = 4 bits, so 0xFFFF becomes 0x000F. In the
// negative case -1 and -2 give 0xFFFF and 0xFFFE, and -3 is odd, hence sign 1.
INSTANTIATE_TEST_SUITE_P(
    Table, RandomBitsShape,
    ::testing::Values(
        RandomBitsCase{"no bits, no call", 0, {}, {0}, 1, 0},
        RandomBitsCase{"one limb, odd sign call", 16, {0x1234, 1}, {0x1234}, 1, 2},
        RandomBitsCase{"one limb, even sign call", 16, {0x1234, 2}, {0x1234}, 0, 2},
        RandomBitsCase{"partial limb masked", 20, {0xFFFF, 0xFFFF, 0}, {0xFFFF, 0x000F}, 0, 3},
        RandomBitsCase{"partial limb only", 3, {0xFFFD, 7}, {0x0005}, 1, 2},
        RandomBitsCase{"leading zero limbs dropped", 48, {5, 0, 0, 3}, {5}, 1, 4},
        RandomBitsCase{"zero takes no sign call", 32, {0, 0}, {0}, 1, 2},
        RandomBitsCase{"masked to zero", 3, {0xFFF8}, {0}, 1, 1},
        RandomBitsCase{"only the low 16 bits count", 16, {0x7FFF1234, 0x10000}, {0x1234}, 0, 2},
        RandomBitsCase{"negative source value", 32, {-1, -2, -3}, {0xFFFF, 0xFFFE}, 1, 3}),
    [](const ::testing::TestParamInfo<RandomBitsCase>& info) {
      std::string name = info.param.what;
      // GoogleTest accepts only letters, digits and underscores here, and the names must still
      // differ after the replacement. The cast matters because isalnum is undefined for negative
      // char values.
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(RandomBits, NullSourceDrawsFromTheThreadsGenerator) {
  struct Drawn {
    BigNum x;
    int next;
  };
  Drawn drawn = InFreshThread([] {
    Drawn d{};
    bn_random_bits(&d.x, 40, nullptr, nullptr);
    d.next = bn_rand16(nullptr);
    return d;
  });
  const std::vector<int> model = ModelRand16(5);
  BigNum expected = BN_ZERO;
  // The count can be fixed at 3 because the third model value, 0x778D, masked to the remaining 40
  // - 32 = 8 bits is 0x8D, not zero.
  expected.count = 3;
  expected.limbs[0] = uint16_t(model[0]);
  expected.limbs[1] = uint16_t(model[1]);
  expected.limbs[2] = uint16_t(model[2] & 0xFF);
  expected.sign = (model[3] & 1) ? 1 : 0;
  ASSERT_TRUE(zv_test::IsNormalForm(drawn.x));
  EXPECT_EQ(drawn.x.sign, expected.sign);
  EXPECT_EQ(bn_compare_abs(&drawn.x, &expected), 0);
  EXPECT_EQ(drawn.next, model[4]) << "three limbs and one sign: four calls";
}

}  // namespace
