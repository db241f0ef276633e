// Advisory directory locks: flock on the directory itself, so that no lock file appears in an
// area, and the lock goes with the process however it ends.

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "host/locks.h"
#include "host/native.h"
#include "host/posix/posix_host.h"
#include "host/runtime.h"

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

enum class Locking {
  locked,
  unlockable,  // the file system takes no lock: the directory is used unlocked
  taken,       // another holder kept it for all the wait
};

// Waits in short steps rather than in one blocking call, which Ctrl-C would not end, until the
// lock is free or `patience` seconds have gone by with another holding it. A wait of more than
// a second is told once, so that a run that seems to hang says why.
Locking lockExclusively(int fd, std::string_view directory, std::uint32_t patience) {
  constexpr timespec pause{0, 10'000'000};
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(patience);
  bool told = false;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return Locking::unlockable;
    native::checkInterrupt();
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return Locking::taken;
    if (!told && now - start > std::chrono::seconds(1)) {
      writeLine("Waiting for another run to finish with " + std::string(directory));
      flushOutput();
      told = true;
    }
    nanosleep(&pause, nullptr);
  }
  return Locking::locked;
}

}  // namespace

Result<std::unique_ptr<DirectoryLock>> DirectoryLock::take(std::string_view directory,
                                                           std::uint32_t patience) {
  std::unique_ptr<DirectoryLock> lock(new DirectoryLock(directory));
  const auto fd = static_cast<int>(lock->directory_.handle());
  // Whoever may read a directory may flock it: a run takes the lock only where it may write,
  // so that a run that cannot change the area holds up none that can.
  if (fd < 0 || access(lock->directory_.hostPath().c_str(), W_OK) != 0 || alreadyHeld(fd)) {
    return lock;
  }
  const Locking locking = lockExclusively(fd, directory, patience);
  if (locking == Locking::taken) return Failure{EWOULDBLOCK};
  if (locking == Locking::locked) {
    lock->held_ = fd;
    held.push_back(fd);
  }
  return lock;
}

// The lock goes when the directory's descriptor is closed.
DirectoryLock::~DirectoryLock() {
  std::erase(held, held_);
}

}  // namespace kavren::host
