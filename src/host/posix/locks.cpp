// Advisory directory locks: flock on the directory itself, so that no lock file appears in an
// area, and the lock goes with the process however it ends.

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "host/native.h"
#include "host/locks.h"
#include "host/posix/posix_host.h"

namespace kavren::host {

namespace {

// The descriptors of the directories this run holds: a second flock on one of them would wait
// for the run itself.
std::vector<int> held;

bool sameDirectory(int fd, const struct stat& status) {
  struct stat other;
  return fstat(fd, &other) == 0 && other.st_dev == status.st_dev && other.st_ino == status.st_ino;
}

// Asked of the system only while the run holds a directory (one whose status cannot be taken
// counts as held: it goes unlocked).
bool alreadyHeld(int fd) {
  if (held.empty()) return false;
  struct stat status;
  return fstat(fd, &status) != 0 ||
         std::ranges::any_of(held, [&](int other) { return sameDirectory(other, status); });
}

// Waits in short steps rather than in one blocking call, which Ctrl-C would not end.
bool lockExclusively(int fd) {
  constexpr timespec pause{0, 10'000'000};
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    native::checkInterrupt();
    nanosleep(&pause, nullptr);
  }
  return true;
}

}  // namespace

DirectoryLock::DirectoryLock(std::string_view directory) : directory_(directory) {
  const auto fd = static_cast<int>(directory_.handle());
  if (fd < 0 || alreadyHeld(fd) || !lockExclusively(fd)) return;
  held_ = fd;
  held.push_back(fd);
}

// The lock goes when the directory's descriptor is closed.
DirectoryLock::~DirectoryLock() {
  std::erase(held, held_);
}

}  // namespace kavren::host
