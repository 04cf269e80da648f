// A rank's primes between its search and what it sends: whole lines in
// arrival order, in memory up to a limit and past it in a spool file of the
// rank's own (unlinked at once, under TMPDIR), so that a rank whose part's
// turn has not come yet searches on in bounded memory. Without a spool file
// (none could be made, or a write to it failed) the producer waits at the
// limit, which in turn holds the search at its output queue's gate.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

class CRankBacklog {
 public:
  // memoryLimit: the bytes held in memory before the spool file takes the
  // rest; spool false keeps everything in memory.
  CRankBacklog(std::size_t memoryLimit, bool spool);
  ~CRankBacklog();
  CRankBacklog(const CRankBacklog&) = delete;
  CRankBacklog& operator=(const CRankBacklog&) = delete;

  // The producer: appends *lines (whole lines; taken, *lines is left
  // empty). Blocks while the memory is full and there is no spool file,
  // until the consumer takes or Abandon. Lines appended after Abandon are
  // dropped.
  void Append(std::string* lines);
  // The end of one of the search's pieces, after its lines.
  void EndPiece();
  // The producer's end: nothing more comes.
  void Close();

  // The consumer: whole lines, oldest first, at most maxBytes of them, into
  // *batch (replacing what it held); maxBytes MUST exceed the longest line
  // (a search's are at most 311 bytes). A batch never passes a piece's end.
  // False when no line comes before the next piece's end.
  bool TakeBatch(std::size_t maxBytes, std::string* batch);
  // True, taking it, when a piece's end comes next.
  bool TakePieceEnd();
  // Waits until there is something to take or the producer has closed, for
  // at most timeoutMs milliseconds. True when either holds.
  bool WaitForLines(int timeoutMs);
  // Closed, and everything taken (or dropped).
  bool Drained() const;
  // Drops what is held and what comes: the search has been stopped.
  void Abandon();

  // Bytes held in memory at most, and written to the spool file in all.
  std::size_t PeakMemory() const;
  uint64_t Spooled() const;

 private:
  // A run of whole lines: in memory from offset on, or in the spool file
  // at [offset, offset + size); or, with pieceEnd, the end of a piece of the
  // search.
  struct Piece {
    bool pieceEnd;
    bool inFile;
    std::string memory;
    uint64_t offset;
    std::size_t size;
  };

  // With m_mutex held.
  bool SpoolIsUsable();
  bool WriteToSpool(const std::string& lines, uint64_t* offset);
  bool ReadFromSpool(uint64_t offset, std::size_t size, std::string* out);

  const std::size_t m_memoryLimit;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Piece> m_pieces;
  std::size_t m_memory = 0;
  std::size_t m_peakMemory = 0;
  uint64_t m_spooled = 0;
  int m_spoolFd = -1;
  bool m_spoolWanted;
  bool m_spoolFailed = false;
  uint64_t m_spoolEnd = 0;  // where the next piece goes in the file
  bool m_closed = false;
  bool m_abandoned = false;
};
