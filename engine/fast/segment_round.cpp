#include "engine/fast/segment_round.h"

#include <cstring>

#include "words/mw_decimal.h"

CSegmentRound::CSegmentRound(CSegmentSearch& search, CRoundOwner& owner, const RoundSetup& setup,
                             int index, int rounds)
    : m_search(search), m_owner(owner), m_setup(setup), m_index(index), m_rounds(rounds) {}

void CSegmentRound::Run() {
  CSegmentSearch::Scratch scratch(m_search);
  CSegmentSearch::DecideResult decided =
      scratch.IsReady() ? CSegmentSearch::DECIDE_DONE : CSegmentSearch::DECIDE_FAILED;
  while (Exchange(decided)) decided = m_search.Decide(m_segment, &scratch, m_rounds);
}

int CSegmentRound::Exchange(CSegmentSearch::DecideResult decided) {
  CriticalSection& lock = *m_setup.lock;
  std::atomic<int32_t>& error = *m_setup.error;
  lock.Enter();
  if (decided == CSegmentSearch::DECIDE_FAILED) {
    error = 1;
    m_search.CloseCount();
  }
  if (m_inRun && decided == CSegmentSearch::DECIDE_CUT) {
    // Ended by the stop inside it: its decided prefix is counted, and the
    // counting ends there; the rest of its run is abandoned.
    SegmentTask rest = m_segment;
    if (error) {
      m_search.Abandon(m_segment);
    } else {
      m_search.HandInPrefix(m_segment);
      if (CSegmentSearch::NextInRun(&rest)) m_search.Abandon(rest);
    }
    CountInTurn();
    m_inRun = false;
  }
  if (m_inRun) {
    if (!error) {
      m_search.HandIn(m_segment);
      CountInTurn();
    }
    if (CSegmentSearch::NextInRun(&m_segment)) {
      if (!Ending()) {
        lock.Leave();
        return 1;
      }
      // Stopping: the rest of the run is not decided, and the counting
      // ends before it.
      m_search.Abandon(m_segment);
      CountInTurn();
    }
    m_inRun = false;
  }
  int result = 0;
  while (!Ending()) {
    CDeliveryGate* gate = m_setup.gate;
    if (gate && !gate->HasRoom()) {
      // The consumer is full: wait for it without the lock, which its
      // thread may need before it drains again.
      lock.Leave();
      gate->WaitForRoom(*m_setup.stop, error);
      lock.Enter();
      continue;
    }
    const CSegmentSearch::TakeResult taken =
        m_search.Take(static_cast<uint32_t>(m_index), m_owner.HandOutFrom(), &m_segment);
    if (taken == CSegmentSearch::TAKEN) {
      m_owner.HandedOut(uint64_t(m_segment.count) + m_segment.runRest, m_segment.step);
      m_inRun = true;
      result = 1;
      break;
    }
    if (taken == CSegmentSearch::NOTHING_LEFT) {
      if (m_search.IsComplete()) m_owner.Finish();
      break;
    }
    // Too few slots are free until the oldest segments are counted.
    lock.Leave();
    m_search.WaitForSlot(static_cast<uint32_t>(m_index));
    lock.Enter();
  }
  if (Ending()) m_owner.WakeGate();
  lock.Leave();
  return result;
}

void CSegmentRound::CountInTurn() {
  std::atomic<int32_t>& error = *m_setup.error;
  const bool ordered = m_setup.textCallback || m_setup.blockCallback;
  while (!m_search.CountClosed() && !error) {
    if (m_search.InTurnAbandoned()) {
      m_search.CloseCount();
      break;
    }
    const SegmentResult* result = m_search.InTurn();
    if (!result) break;
    const uint64_t primeRoom = m_owner.PrimeRoom();
    // What the segment adds: all of it, or up to the prime that reaches the
    // limit. The counters move once per segment: their 1024-bit additions
    // cost more than a delivery.
    uint32_t decided = result->candidates;
    uint32_t delivered = result->primeCount;
    bool limitReached = false;
    if (primeRoom == 0) {
      // Already at the limit (a counter set from outside): one result ends
      // it, as on the specified path.
      limitReached = true;
      decided = decided > 0 ? 1 : 0;
      delivered = 0;
    } else if (delivered >= primeRoom) {
      limitReached = true;
      delivered = static_cast<uint32_t>(primeRoom);
      decided = result->primeIndex[delivered - 1] + 1;
    }
    if (delivered > 0 && ordered) {
      const uint32_t accepted = Deliver(*result, delivered);
      if (accepted < delivered) {
        // Neither the refused prime nor what follows it is counted; of a
        // refused block nothing.
        error = 1;
        decided = m_setup.textCallback ? result->primeIndex[accepted] : 0;
        delivered = accepted;
      }
    }
    m_owner.Count(decided, delivered);
    if (limitReached) m_owner.Finish();
    // After a prefix (a stop cut its segment) nothing more is counted.
    if (limitReached || error || m_search.InTurnIsPrefix()) {
      m_search.CloseCount();
      break;
    }
    m_search.Counted();
  }
  if (m_search.IsComplete()) m_owner.Finish();
}

uint32_t CSegmentRound::Deliver(const SegmentResult& result, uint32_t primes) {
  const TextForm& form = result.form;
  if (m_setup.textCallback) {
    // The workers wrote lines and kept their ends: each line's digits
    // become a text of their own.
    char digits[MW_DECIMAL_CHARS + 1];
    size_t begin = 0;
    for (uint32_t k = 0; k < primes; ++k) {
      const size_t end = result.lineEnd[k];
      const size_t length = end - begin - form.lineEndBytes;
      std::memcpy(digits, result.text + begin, length);
      digits[length] = '\0';
      if (!m_setup.textCallback(digits, m_setup.callbackData)) return k;
      begin = end;
    }
    return primes;
  }
  PrimeBlock block{result.text, result.textBytes, primes, form.lines, result.newestBegin, result.newestDigits};
  if (form.lines && primes < result.primeCount) {
    // Cut by the prime limit (the line ends are kept then): the lines up
    // to the last prime delivered, which is the newest.
    block.bytes = result.lineEnd[primes - 1];
    block.newestBegin = primes > 1 ? result.lineEnd[primes - 2] : 0;
    block.newestDigits = block.bytes - block.newestBegin - form.lineEndBytes;
  }
  if (form.lines && m_setup.blockForm.newest) {
    // Lines written for the newest form (under a prime limit): that one's
    // digits alone.
    block.text += block.newestBegin;
    block.bytes = block.newestDigits;
    block.lines = false;
    block.newestBegin = 0;
  }
  return m_setup.blockCallback(&block, m_setup.callbackData) ? primes : 0;
}
