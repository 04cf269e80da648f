// A file or a folder under /tmp for one test, removed (the folder with all
// it holds) when the object goes, however the test ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// A new empty file for a program to write; Path() is "" when it could not
// be made.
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

  // Puts text in the file in place of what it held; false when it could not.
  bool Write(const std::string& text) const {
    if (m_path.empty()) return false;
    std::ofstream file(m_path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return !file.fail();
  }

 private:
  std::string m_path;
};

// A new empty folder; Path() is "" when it could not be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) {
    std::string name = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(&name[0]) != nullptr) m_path = name;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // name, a path relative to the folder, inside it.
  std::string Path(const std::string& name) const { return m_path + "/" + name; }

  // Writes text to name inside the folder, making the folders on its way.
  void Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path full = Path(name);
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full) << text;
  }

 private:
  std::string m_path;
};
