// The emulated back end: the batch kernels on any processor, each vector
// operation a loop over the eight lanes, vpmadd52luq/huq emulated with
// 128-bit products. The same algorithm as the IFMA kernels, value for value,
// so it tests them on machines without IFMA; it is a correctness path, not
// a fast one. Its loops over digits stay rolled: unrolled, the emulated
// kernels take minutes to compile.
#include <cstring>

#include "words/batch/wb_kernels.h"

namespace {

struct EmulatedVector {
  struct V {
    uint64_t lane[WB_LANES];
  };
  using K = unsigned;
  using Wide = unsigned __int128;
  static constexpr uint64_t kLow52 = (uint64_t(1) << 52) - 1;

  static V Zero() { return Set1(0); }
  static V Set1(uint64_t x) {
    V r;
    for (uint64_t& lane : r.lane) lane = x;
    return r;
  }
  static V Load(const uint64_t* p) {
    V r;
    std::memcpy(r.lane, p, sizeof r.lane);
    return r;
  }
  static void Store(uint64_t* p, V v) { std::memcpy(p, v.lane, sizeof v.lane); }
  // vpmadd52: only the low 52 bits of each factor count; the low or high
  // 52 bits of the 104-bit product are added to the whole 64-bit
  // accumulator, modulo 2^64.
  static V Lo(V acc, V a, V b) {
    for (int l = 0; l < WB_LANES; ++l) {
      acc.lane[l] += uint64_t(Wide(a.lane[l] & kLow52) * (b.lane[l] & kLow52)) & kLow52;
    }
    return acc;
  }
  static V Hi(V acc, V a, V b) {
    for (int l = 0; l < WB_LANES; ++l) {
      acc.lane[l] += uint64_t((Wide(a.lane[l] & kLow52) * (b.lane[l] & kLow52)) >> 52);
    }
    return acc;
  }
  template <typename Op>
  static V Each(V a, V b, Op op) {
    for (int l = 0; l < WB_LANES; ++l) a.lane[l] = op(a.lane[l], b.lane[l]);
    return a;
  }
  static V Add(V a, V b) {
    return Each(a, b, [](uint64_t x, uint64_t y) { return x + y; });
  }
  static V Sub(V a, V b) {
    return Each(a, b, [](uint64_t x, uint64_t y) { return x - y; });
  }
  static V And(V a, V b) {
    return Each(a, b, [](uint64_t x, uint64_t y) { return x & y; });
  }
  static V Or(V a, V b) {
    return Each(a, b, [](uint64_t x, uint64_t y) { return x | y; });
  }
  template <int c>
  static V ShiftLeft(V a) {
    return ShiftLeftBy(a, c);
  }
  template <int c>
  static V ShiftRight(V a) {
    return ShiftRightBy(a, c);
  }
  template <int c>
  static V ShiftRightSigned(V a) {
    for (uint64_t& lane : a.lane) lane = uint64_t(int64_t(lane) >> c);
    return a;
  }
  static V ShiftLeftBy(V a, int c) {
    for (uint64_t& lane : a.lane) lane <<= c;
    return a;
  }
  static V ShiftRightBy(V a, int c) {
    for (uint64_t& lane : a.lane) lane >>= c;
    return a;
  }
  static V OrXor(V acc, V a, V b) {
    for (int l = 0; l < WB_LANES; ++l) acc.lane[l] |= a.lane[l] ^ b.lane[l];
    return acc;
  }
  static V MaskAdd(V a, K k, V b) {
    for (int l = 0; l < WB_LANES; ++l) a.lane[l] += (k >> l & 1) ? b.lane[l] : 0;
    return a;
  }
  static V Blend(K k, V a, V b) {
    for (int l = 0; l < WB_LANES; ++l) a.lane[l] = (k >> l & 1) ? b.lane[l] : a.lane[l];
    return a;
  }
  template <typename Pred>
  static K Lanes(V a, V b, Pred pred) {
    K k = 0;
    for (int l = 0; l < WB_LANES; ++l) k |= K(pred(a.lane[l], b.lane[l])) << l;
    return k;
  }
  static K Test(V a, V b) {
    return Lanes(a, b, [](uint64_t x, uint64_t y) { return (x & y) != 0; });
  }
  static K IsZero(V a) {
    return Lanes(a, a, [](uint64_t x, uint64_t) { return x == 0; });
  }
  static V Gather(V index, const uint64_t* base) {
    for (uint64_t& lane : index.lane) lane = base[lane];
    return index;
  }
};

}  // namespace

#define WB_UNROLLED _Pragma("GCC unroll 1")
#include "words/batch/wb_montgomery.h"

const WbKernels* wb_kernels_emulated(int digits) { return WbKernelsOf<EmulatedVector>(digits); }
