// The checksum that a stress unit's result is compared by.
//
// A unit's result is a stream of 64-bit words (a candidate's index and
// verdict, its residue's words; a prime's value). The checksum folds each
// word in as state = Mix(state + word), where Mix is a bijection of 64-bit
// words (xor-shifts and products by odd constants, each invertible). So:
//   - a change confined to one word (a single wrong bit, or any number of
//     them in that word) changes state + word, hence Mix of it, and every
//     later step maps different states to different states: the final
//     checksum differs, always, not only with high probability;
//   - changes in several words cancel only by chance, about 2^-64.
// A result whose words come in another number (a prime too many or too
// few) is caught by the count beside the checksum.
#pragma once

#include <cstdint>

class StressChecksum {
 public:
  void Add(uint64_t word) { m_state = Mix(m_state + word); }
  uint64_t Value() const { return m_state; }

  // The bijective finaliser of splitmix64.
  static uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
  }

 private:
  uint64_t m_state = 0x5a454e54524f5641ull;
};

// Where a unit's result words go: into the checksum, after an optional
// corruption that the checker's own test asks for (one bit of one word
// flipped after the word was computed, as a fault in the machine would).
class StressResultStream {
 public:
  // From now on the word at index `word` (counted from 0) has bit `bit`
  // flipped before it is folded in.
  void InjectFlip(uint64_t word, unsigned bit) {
    m_injectWord = word;
    m_injectBit = bit & 63;
  }
  void Add(uint64_t word) {
    if (m_words == m_injectWord) word ^= uint64_t(1) << m_injectBit;
    ++m_words;
    m_checksum.Add(word);
  }
  uint64_t Checksum() const { return m_checksum.Value(); }
  uint64_t Words() const { return m_words; }

 private:
  StressChecksum m_checksum;
  uint64_t m_words = 0;
  uint64_t m_injectWord = ~uint64_t(0);
  unsigned m_injectBit = 0;
};
