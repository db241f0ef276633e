// Advisory directory locks: flock on the directory itself, so that no lock file appears in an
// area, and the lock goes with the process however it ends.

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/host.h"
#include "platform/locks.h"
#include "platform/posix_host.h"

namespace kavren::platform {

namespace {

struct HeldDirectory {
  int fd;
  dev_t device;
  ino_t inode;
};

// A second flock on a directory this run holds would wait for the run itself.
std::vector<HeldDirectory> held;

bool alreadyHeld(const struct stat& status) {
  return std::ranges::any_of(held, [&](const HeldDirectory& directory) {
    return directory.device == status.st_dev && directory.inode == status.st_ino;
  });
}

// Waits in short steps rather than in one blocking call, which Ctrl-C would not end.
bool lockExclusively(int fd) {
  constexpr timespec pause{0, 10'000'000};
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    host::checkInterrupt();
    nanosleep(&pause, nullptr);
  }
  return true;
}

}  // namespace

DirectoryLock::DirectoryLock(std::string_view directory) : directory_(directory) {
  const auto fd = static_cast<int>(directory_.handle());
  if (fd < 0) return;
  struct stat status;
  if (fstat(fd, &status) != 0 || alreadyHeld(status) || !lockExclusively(fd)) return;
  held_ = fd;
  held.push_back({fd, status.st_dev, status.st_ino});
}

// The lock goes when the directory's descriptor is closed.
DirectoryLock::~DirectoryLock() {
  std::erase_if(held, [&](const HeldDirectory& directory) { return directory.fd == held_; });
}

}  // namespace kavren::platform
