// Batches of whole lines written to a CLineFile by a thread of their own,
// so that whoever makes them (rank 0 of a cluster search, which receives
// the next batch while the last one is written) waits for the disk only
// once a budget of bytes is queued.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "output/line_file.h"

class CLineWriter {
 public:
  // file outlives the writer; budget: the bytes queued before Write waits.
  CLineWriter(CLineFile* file, std::size_t budget);
  // Finish.
  ~CLineWriter();
  CLineWriter(const CLineWriter&) = delete;
  CLineWriter& operator=(const CLineWriter&) = delete;

  // Queues a batch of the given number of lines (taken: *batch is left
  // empty, with the room of a batch written before when there is one, for
  // the caller to fill again without a new allocation), waiting while the
  // budget is full.
  // The caller counts the lines: the writer's thread is kept for the disk.
  // False, the batch dropped, once a write has failed: the file then holds
  // whole lines only, those written before (the failed batch's first lines
  // included, as far as they fitted).
  bool Write(std::string* batch, uint64_t lines);

  // Writes everything queued (up to a failure) and ends the thread; the
  // writer takes nothing more.
  void Finish();

  bool Failed() const;
  // What the file got from this writer: its lines, and the last one's
  // digits ("" before the first).
  uint64_t LinesWritten() const;
  std::string LastLine() const;
  // The most bytes queued at once, and kept for reuse besides.
  std::size_t PeakBytes() const;

 private:
  void Run();

  CLineFile* const m_file;
  const std::size_t m_budget;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  struct Batch {
    std::string text;
    uint64_t lines;
  };
  std::deque<Batch> m_batches;
  std::string m_spent;  // a written batch's room, emptied, for the next Write
  std::size_t m_queued = 0;
  std::size_t m_peak = 0;
  bool m_finishing = false;
  bool m_failed = false;
  uint64_t m_lines = 0;
  std::string m_lastLine;
  std::thread m_thread;  // last: starts once the members above exist
};
