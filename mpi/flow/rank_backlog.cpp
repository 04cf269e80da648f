#include "mpi/flow/rank_backlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

// A file of the process's own under dir, with no name: it goes when the
// process does, however it ends. -1 when none can be made.
int OpenSpoolFile(const std::string& dir) {
#ifdef O_TMPFILE
  const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = dir + "/zentrovar-spool-XXXXXX";
  const int named = mkostemp(&name[0], O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

// Where the last whole line within the first limit bytes of text ends; the
// first line's end when even that one is longer.
std::size_t WholeLinesWithin(const char* text, std::size_t size, std::size_t limit) {
  if (size <= limit) return size;
  for (std::size_t at = limit; at > 0; --at) {
    if (text[at - 1] == '\n') return at;
  }
  for (std::size_t at = limit; at < size; ++at) {
    if (text[at] == '\n') return at + 1;
  }
  return size;
}

}  // namespace

CRankBacklog::CRankBacklog(std::size_t memoryLimit, bool spool)
    : m_memoryLimit(memoryLimit), m_spoolWanted(spool) {}

CRankBacklog::~CRankBacklog() {
  if (m_spoolFd >= 0) close(m_spoolFd);
}

bool CRankBacklog::SpoolIsUsable() {
  if (!m_spoolWanted || m_spoolFailed) return false;
  if (m_spoolFd < 0) {
    const char* dir = std::getenv("TMPDIR");
    m_spoolFd = OpenSpoolFile(dir != nullptr && *dir != '\0' ? dir : "/tmp");
    if (m_spoolFd < 0) m_spoolFailed = true;
  }
  return m_spoolFd >= 0;
}

bool CRankBacklog::WriteToSpool(const std::string& lines, uint64_t* offset) {
  *offset = m_spoolEnd;
  std::size_t written = 0;
  while (written < lines.size()) {
    const ssize_t n = pwrite(m_spoolFd, lines.data() + written, lines.size() - written,
                             static_cast<off_t>(m_spoolEnd + written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk: what is spooled stays readable; the rest waits in
      // memory from now on.
      m_spoolFailed = true;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  m_spoolEnd += lines.size();
  m_spooled += lines.size();
  return true;
}

bool CRankBacklog::ReadFromSpool(uint64_t offset, std::size_t size, std::string* out) {
  out->resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(m_spoolFd, &(*out)[done], size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void CRankBacklog::Append(std::string* lines) {
  std::unique_lock<std::mutex> hold(m_mutex);
  if (m_abandoned || lines->empty()) {
    lines->clear();
    return;
  }
  if (m_memory + lines->size() > m_memoryLimit && SpoolIsUsable()) {
    uint64_t offset = 0;
    if (WriteToSpool(*lines, &offset)) {
      if (!m_pieces.empty() && !m_pieces.back().pieceEnd && m_pieces.back().inFile &&
          m_pieces.back().offset + m_pieces.back().size == offset) {
        m_pieces.back().size += lines->size();
      } else {
        m_pieces.push_back(Piece{false, true, std::string(), offset, lines->size()});
      }
      lines->clear();
      m_changed.notify_all();
      return;
    }
  }
  // In memory: at the limit, only once the consumer has taken some.
  m_changed.wait(hold, [&] { return m_memory < m_memoryLimit || m_abandoned; });
  if (m_abandoned) {
    lines->clear();
    return;
  }
  m_memory += lines->size();
  if (m_memory > m_peakMemory) m_peakMemory = m_memory;
  if (!m_pieces.empty() && !m_pieces.back().pieceEnd && !m_pieces.back().inFile) {
    m_pieces.back().memory.append(*lines);
    lines->clear();
  } else {
    m_pieces.push_back(Piece{false, false, std::string(), 0, 0});
    m_pieces.back().memory.swap(*lines);
  }
  m_changed.notify_all();
}

void CRankBacklog::EndPiece() {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_abandoned) return;
  m_pieces.push_back(Piece{true, false, std::string(), 0, 0});
  m_changed.notify_all();
}

bool CRankBacklog::TakePieceEnd() {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_pieces.empty() || !m_pieces.front().pieceEnd) return false;
  m_pieces.pop_front();
  return true;
}

void CRankBacklog::Close() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_closed = true;
  m_changed.notify_all();
}

bool CRankBacklog::TakeBatch(std::size_t maxBytes, std::string* batch) {
  std::lock_guard<std::mutex> hold(m_mutex);
  batch->clear();
  while (!m_pieces.empty()) {
    Piece& piece = m_pieces.front();
    if (piece.pieceEnd) return false;
    if (!piece.inFile) {
      const std::size_t left = piece.memory.size() - piece.offset;
      const std::size_t cut = WholeLinesWithin(piece.memory.data() + piece.offset, left, maxBytes);
      batch->assign(piece.memory, piece.offset, cut);
      piece.offset += cut;
      m_memory -= cut;
      if (piece.offset == piece.memory.size()) m_pieces.pop_front();
      m_changed.notify_all();
      return true;
    }
    // From the file: a batch's bytes, cut back to whole lines (a piece
    // holds whole lines, so its end is one).
    const std::size_t length = piece.size < maxBytes ? piece.size : maxBytes;
    if (!ReadFromSpool(piece.offset, length, batch)) {
      // Unreadable: the primes are lost, and what follows would leave a
      // gap, so nothing more is handed out.
      m_pieces.clear();
      m_abandoned = true;
      batch->clear();
      return false;
    }
    // A piece ends in a line end, and a batch holds more than a line.
    const std::size_t cut = length == piece.size ? length : batch->rfind('\n') + 1;
    batch->resize(cut);
    piece.offset += cut;
    piece.size -= cut;
    if (piece.size == 0) m_pieces.pop_front();
    bool fileLeft = false;
    for (const Piece& other : m_pieces) fileLeft = fileLeft || (other.inFile && !other.pieceEnd);
    if (!fileLeft && m_spoolFd >= 0) {
      // Every spooled line is out: the file starts again from nothing.
      if (ftruncate(m_spoolFd, 0) == 0) m_spoolEnd = 0;
    }
    m_changed.notify_all();
    return true;
  }
  return false;
}

bool CRankBacklog::WaitForLines(int timeoutMs) {
  std::unique_lock<std::mutex> hold(m_mutex);
  return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                            [&] { return !m_pieces.empty() || m_closed; });
}

bool CRankBacklog::Drained() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_closed && m_pieces.empty();
}

void CRankBacklog::Abandon() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_abandoned = true;
  m_pieces.clear();
  m_memory = 0;
  m_changed.notify_all();
}

std::size_t CRankBacklog::PeakMemory() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_peakMemory;
}

uint64_t CRankBacklog::Spooled() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_spooled;
}
