// Private directories for the archiver runs on POSIX hosts: made by mkdtemp, read and removed
// through descriptors, never through a link.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/native.h"
#include "host/posix/posix_host.h"
#include "host/scratch_directory.h"

namespace kavren::host {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t ownerOnly = S_IRWXU;

// The names the directory holds, "." and ".." aside; none when it cannot be read.
std::vector<std::string> namesIn(int directory) {
  std::vector<std::string> names;
  const int listed = dup(directory);
  if (listed < 0) return names;
  DIR* stream = fdopendir(listed);
  if (stream == nullptr) {
    close(listed);
    return names;
  }
  rewinddir(stream);  // the copy shares its position with the descriptor, read before
  while (const dirent* entry = readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(stream);
  return names;
}

std::optional<struct stat> entryStatus(int directory, const std::string& name) {
  struct stat status;
  if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return status;
}

// A subdirectory opened without following a link, made readable first where it was not.
int openSubdirectory(int directory, const std::string& name) {
  const int fd = openat(directory, name.c_str(), directoryFlags);
  if (fd >= 0 || errno != EACCES) return fd;
  fchmodat(directory, name.c_str(), ownerOnly, 0);
  return openat(directory, name.c_str(), directoryFlags);
}

// A directory on the way down: what is known of it without holding it open.
struct Level {
  std::string name;  // in the level above
  dev_t device;
  ino_t inode;
  std::vector<std::string> left;  // its entries not yet removed
};

// Opens the level and reads its entries; a read-only directory's entries cannot be removed.
Level enter(int fd, std::string name) {
  fchmod(fd, ownerOnly);
  struct stat status {};
  fstat(fd, &status);
  return {std::move(name), status.st_dev, status.st_ino, namesIn(fd)};
}

bool isLevel(int fd, const Level& level) {
  struct stat status;
  return fstat(fd, &status) == 0 && status.st_dev == level.device && status.st_ino == level.inode;
}

// Removes everything in the directory, depth first, holding one descriptor whatever the depth:
// a parent is left by closing it and found again by "..", which must be the directory it was.
// unlinkat removes a link itself, never what it names.
void empty(int directory) {
  int current = dup(directory);
  if (current < 0) return;
  std::vector<Level> levels{enter(current, {})};
  for (;;) {
    Level& level = levels.back();
    if (level.left.empty()) {
      if (levels.size() == 1) break;
      const std::string name = std::move(level.name);
      levels.pop_back();
      const int parent = openat(current, "..", directoryFlags);
      close(current);
      current = parent;
      if (current < 0 || !isLevel(current, levels.back())) break;
      unlinkat(current, name.c_str(), AT_REMOVEDIR);
      continue;
    }
    const std::string name = std::move(level.left.back());
    level.left.pop_back();
    const std::optional<struct stat> status = entryStatus(current, name);
    if (!status || !S_ISDIR(status->st_mode)) {
      unlinkat(current, name.c_str(), 0);
      continue;
    }
    const int subdirectory = openSubdirectory(current, name);
    if (subdirectory < 0) continue;
    close(current);
    current = subdirectory;
    levels.push_back(enter(current, name));
  }
  if (current >= 0) close(current);
}

constexpr std::string_view namePrefix = ".kavren-";

// The process id in a private directory's name (".kavren-PID-XXXXXX"); 0 for any other name.
pid_t ownerOf(std::string_view name) {
  if (!name.starts_with(namePrefix)) return 0;
  name.remove_prefix(namePrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || name.size() - dash != 7) return 0;
  pid_t owner = 0;
  for (const char digit : name.substr(0, dash)) {
    if (digit < '0' || digit > '9' || owner > 99'999'999) return 0;
    owner = owner * 10 + (digit - '0');
  }
  return owner;
}

// Removes the private directories in `parent` whose run is gone (killed, it could not remove
// its own); those of a run going on beside this one stay.
void removeLeftOver(const std::string& parent) {
  const int directory = open(parent.c_str(), directoryFlags);
  if (directory < 0) return;
  for (const std::string& name : namesIn(directory)) {
    const pid_t owner = ownerOf(name);
    if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    const int leftOver = openSubdirectory(directory, name);
    if (leftOver < 0) continue;
    empty(leftOver);
    close(leftOver);
    unlinkat(directory, name.c_str(), AT_REMOVEDIR);
  }
  close(directory);
}

std::optional<std::string> madeUnder(const std::string& parent) {
  removeLeftOver(parent);
  std::string path =
      native::joinHost(parent, std::string(namePrefix) + std::to_string(getpid()) + "-XXXXXX");
  if (mkdtemp(path.data()) == nullptr) return std::nullopt;
  return path;
}

bool plain(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

}  // namespace

Result<std::unique_ptr<ScratchDirectory>> ScratchDirectory::make() {
  char working[4096];
  const char* temporary = std::getenv("TMPDIR");
  std::optional<std::string> path =
      madeUnder(getcwd(working, sizeof working) != nullptr ? working : ".");
  if (!path) path = madeUnder(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp");
  if (!path) return Failure{errno};
  const int fd = native::retryInterrupted([&] { return open(path->c_str(), directoryFlags); });
  if (fd < 0) {
    const Failure failure{errno};
    rmdir(path->c_str());
    return failure;
  }
  return std::unique_ptr<ScratchDirectory>(new ScratchDirectory(std::move(*path), fd));
}

namespace {

void removeWhole(const std::string& path, int fd) {
  empty(fd);
  // Should the archiver have put a link in its place, rmdir fails on the link.
  rmdir(path.c_str());
}

}  // namespace

ScratchDirectory::ScratchDirectory(std::string path, std::intptr_t handle)
    : path_(std::move(path)),
      handle_(handle),
      removal_(removeAtStop([this] { removeWhole(path_, static_cast<int>(handle_)); })) {}

ScratchDirectory::~ScratchDirectory() {
  removeWhole(path_, static_cast<int>(handle_));
  close(static_cast<int>(handle_));
}

Result<int> ScratchDirectory::openPlainFile(std::string_view name) const {
  const int directory = static_cast<int>(handle_);
  const std::optional<std::string> spelling = native::spellingAmong(namesIn(directory), name);
  if (!spelling) return Failure{ENOENT};
  // Looked at before it is opened: opening a device or a FIFO can act or wait.
  const std::optional<struct stat> before = entryStatus(directory, *spelling);
  if (!before || !plain(*before)) return Failure{ENOENT};
  const int fd = native::retryInterrupted([&] {
    return openat(directory, spelling->c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
  if (fd < 0) return Failure{errno};
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !plain(opened) || opened.st_ino != before->st_ino) {
    close(fd);
    return Failure{ENOENT};
  }
  return fd;
}

}  // namespace kavren::host
