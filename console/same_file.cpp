#include "console/same_file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// What a path leads to: an existing file's device and inode, or a missing
// file's folder and its name there.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string missingName;  // "" for an existing file

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && missingName == other.missingName;
  }
};

// The symbolic links followed to a missing target at most, as the kernel's
// own limit.
constexpr int LINK_HOPS_MAX = 40;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool Identify(const std::string& path, int hops, FileIdentity* identity) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) {
    // Only a regular file is damaged by two writers: /dev/null named twice
    // is no slip.
    if (!S_ISREG(status.st_mode)) return false;
    identity->device = status.st_dev;
    identity->inode = status.st_ino;
    return true;
  }
  if (errno != ENOENT || hops > LINK_HOPS_MAX) return false;
  // A symbolic link to a file not yet made: the file it will make.
  if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    char target[PATH_MAX];
    const ssize_t size = readlink(path.c_str(), target, sizeof target - 1);
    if (size <= 0) return false;
    const std::string to(target, static_cast<std::size_t>(size));
    return Identify(to[0] == '/' ? to : FolderOf(path) + "/" + to, hops + 1, identity);
  }
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;
  if (stat(FolderOf(path).c_str(), &status) != 0) return false;
  identity->device = status.st_dev;
  identity->inode = status.st_ino;
  identity->missingName = name;
  return true;
}

}  // namespace

std::string SameFileMessage(const std::vector<NamedFile>& files) {
  std::vector<FileIdentity> identities(files.size());
  std::vector<bool> known(files.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // "-" stands for a standard stream, not a file of that name.
    if (files[i].path.empty() || files[i].path == "-") continue;
    known[i] = Identify(files[i].path, 0, &identities[i]);
    for (std::size_t j = 0; j < i && known[i]; ++j) {
      if (known[j] && identities[j] == identities[i]) {
        return files[j].option + " と " + files[i].option + " が同じファイルを指しています";
      }
    }
  }
  return std::string();
}
