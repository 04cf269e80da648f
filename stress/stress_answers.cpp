#include "stress/stress_answers.h"

// Printed by tests/stress's zentrovar-stress-answers: each row agreed on two
// paths of this program (the batch family on IFMA and the portable word
// family, with the benchmark's test for the primes; the wheel sieve and a
// plain sieve), and stress_answers_test checks every row against GMP.
// Prime windows: {bits, offset, candidates}, primes, the residue stream's
// checksum, the prime stream's.

namespace {

const std::vector<PrimeWindowAnswer> kPrimeWindows512 = {
  {{512, 0x38882a0e5ec7736bu, 4096}, 21, 0x6cc4825425ff3003u, 0x07cdfaabc5ef1692u},
  {{512, 0x1b9e279aa86e597du, 4096}, 20, 0x56386b8788fc7f12u, 0x379c5df744054551u},
  {{512, 0x01b1174620025153u, 4096}, 25, 0xd748cafcea1bd53cu, 0x90299e8351342287u},
  {{512, 0x3e22ee2a1c93207bu, 4096}, 20, 0x393d88bfed095245u, 0xc93c08730cd8e487u},
  {{512, 0x06ce625a946a1d26u, 4096}, 21, 0xd597130412b6f945u, 0x187d910c57ba8238u},
  {{512, 0x14f2e7c31d1fa8bau, 4096}, 13, 0x7b6d49930d5953e0u, 0x2aeef74ade7d17d0u},
};

const std::vector<PrimeWindowAnswer> kPrimeWindows1024 = {
  {{1024, 0x38882a0e5ec7736bu, 1024}, 2, 0x7c1f10da3553358cu, 0x63f1117ca49e8b50u},
  {{1024, 0x1b9e279aa86e597du, 1024}, 4, 0x4604b154618d672au, 0xac098a9560a57c8du},
  {{1024, 0x3e22ee2a1c93207bu, 1024}, 4, 0x9ff72ec8cd2ec096u, 0xb565700a98616a3fu},
  {{1024, 0x14f2e7c31d1fa8bau, 1024}, 4, 0xd58e474bcb91ce26u, 0x34bfe94e42141fc0u},
  {{1024, 0x0b20a6af87d14cb8u, 1024}, 3, 0xcfe02fffe4a4ca96u, 0x9e52ef0d5ce9a1d0u},
  {{1024, 0x316104ceb245aacfu, 1024}, 3, 0x279713d16dcc7a17u, 0x9dcf5f31556ae01eu},
};

// {first, last}, primes, the checksum of the primes: 2^28 numbers each, at
// heights whose sieving primes start within milliseconds.
const std::vector<SieveWindowAnswer> kSieveWindows = {
  {{1000000000000u, 1000268435455u}, 9714941, 0xbe29556ba6f5e74fu},
  {{31415926535897u, 31416194971352u}, 8636223, 0xbeb2b677fa927877u},
  {{1000000000000000u, 1000000268435455u}, 7769816, 0xb76e9ac2d9d51be5u},
  {{1125899906842624u, 1125900175278079u}, 7745154, 0x8b35827aa03dcbe2u},
};

}  // namespace

const std::vector<PrimeWindowAnswer>& PrimeWindowAnswers(int bits) {
  return bits == 1024 ? kPrimeWindows1024 : kPrimeWindows512;
}

const std::vector<SieveWindowAnswer>& SieveWindowAnswers() { return kSieveWindows; }
