// Temporary files that stand in for standard output and standard error
// when a command runs inside the test process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class CapturedStream {
 public:
  CapturedStream() : m_file(std::tmpfile()) {}
  ~CapturedStream() {
    if (m_file != nullptr) std::fclose(m_file);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* File() const { return m_file; }

  // Everything written so far.
  std::string Text() const {
    std::fflush(m_file);
    std::string text;
    std::rewind(m_file);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) text.append(buffer, n);
    std::fseek(m_file, 0, SEEK_END);
    return text;
  }

 private:
  std::FILE* m_file;
};

// The whole content of a file; "" when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "";
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// A new empty file under /tmp for a program to write, removed when this
// goes; Path() is "" when it could not be made.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& prefix) {
    std::string name = "/tmp/" + prefix + "-XXXXXX";
    const int fd = mkstemp(&name[0]);
    if (fd < 0) return;
    close(fd);
    m_path = name;
  }
  ~ScratchFile() {
    if (!m_path.empty()) unlink(m_path.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};
