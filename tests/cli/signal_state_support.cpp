#include "tests/cli/signal_state.h"

#include <dirent.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The mask of signals in a /proc status line ("SigBlk:\t0000000000004003").
uint64_t StatusMask(const std::string& statusPath, const std::string& field) {
  std::ifstream status(statusPath);
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size(), field) == 0) {
      return std::stoull(line.substr(field.size()), nullptr, 16);
    }
  }
  return 0;
}

// Whether some thread of pid leaves the signal's bit out of its SigBlk mask;
// false when the process has gone.
bool SomeThreadAccepts(const std::string& dir, uint64_t bit, bool* alive) {
  DIR* tasks = opendir((dir + "/task").c_str());
  *alive = tasks != nullptr;
  if (tasks == nullptr) return false;
  bool accepted = false;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    accepted = accepted ||
               (StatusMask(dir + "/task/" + entry->d_name + "/status", "SigBlk:") & bit) == 0;
  }
  closedir(tasks);
  return accepted;
}

// Whether one of pid's descriptors is a signalfd that takes the signal.
bool HasSignalFdFor(const std::string& dir, uint64_t bit) {
  DIR* fds = opendir((dir + "/fdinfo").c_str());
  if (fds == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    found = found || (StatusMask(dir + "/fdinfo/" + entry->d_name, "sigmask:") & bit) != 0;
  }
  closedir(fds);
  return found;
}

bool IsZombie(const std::string& dir) {
  std::ifstream status(dir + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "State:") == 0) return line.find('Z') != std::string::npos;
  }
  return true;
}

}  // namespace

bool SignalWouldEndProcess(pid_t pid, int signal) {
  const uint64_t bit = uint64_t(1) << (signal - 1);
  const std::string dir = "/proc/" + std::to_string(pid);
  if ((StatusMask(dir + "/status", "SigCgt:") | StatusMask(dir + "/status", "SigIgn:")) & bit) {
    return false;
  }
  bool alive = false;
  return SomeThreadAccepts(dir, bit, &alive);
}

bool SignalTakenOver(pid_t pid, int signal) {
  const uint64_t bit = uint64_t(1) << (signal - 1);
  const std::string dir = "/proc/" + std::to_string(pid);
  // The signalfd, not the masks alone: a sanitizer's runtime blocks every
  // signal for a moment while it starts a thread of its own.
  if (!HasSignalFdFor(dir, bit)) return false;
  bool alive = false;
  const bool accepted = SomeThreadAccepts(dir, bit, &alive);
  return alive && !accepted && !IsZombie(dir);
}

bool WaitsToWriteToAPipe(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  return std::getline(wchan, where) && where.find("pipe_write") != std::string::npos;
}

bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kSignalledEndBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
