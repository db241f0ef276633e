// Directory locks: a record lock on a hidden lock file in the directory. A write lock needs the
// file open for writing, and the file is its creator's alone (mode 0600) in a directory only
// writers can add to, so a user who cannot write the area can neither hold it up nor read-lock
// it. The file goes when the lock does, and the lock with the process however it ends.

#include <fcntl.h>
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
#include "host/stop.h"

namespace kavren::host {

namespace {

// The directories this run holds: a record lock of the same file again would not wait, and its
// release would drop the first.
std::vector<int> held;

bool sameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Asked of the system only while the run holds a directory (one whose status cannot be taken
// counts as held: it goes unlocked).
bool alreadyHeld(int directory) {
  if (held.empty()) return false;
  struct stat status;
  if (fstat(directory, &status) != 0) return true;
  return std::ranges::any_of(held, [&](int other) {
    struct stat otherStatus;
    return fstat(other, &otherStatus) == 0 && sameFile(otherStatus, status);
  });
}

enum class Locking {
  locked,
  unlockable,  // no lock file can be had or locked: the directory is used unlocked
  taken,       // another holder kept it for all the wait
};

// The lock file, opened without following a link or waiting on a FIFO, and its status; -1 when
// it cannot be had, also when it is no regular file. A preview makes no file: it only waits for
// a run that holds one.
int openLockFile(int directory, struct stat& opened) {
  const int flags = native::previewing() ? O_RDONLY : O_RDWR | O_CREAT;
  const int fd = native::retryInterrupted([&] {
    return openat(directory, lockFileName.data(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0600);
  });
  if (fd >= 0 && (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

// Whether the lock file opened as `opened` still stands under its name: a holder removes it
// before it lets go, and a lock of the removed file keeps out no one.
bool stillNamed(int directory, const struct stat& opened) {
  struct stat named;
  return fstatat(directory, lockFileName.data(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(opened, named);
}

// Waits in short steps rather than in one blocking call, which Ctrl-C would not end, until the
// lock file is locked or `patience` seconds have gone by with another holding it. A wait of more
// than a second is told once, so that a run that seems to hang says why.
Locking lockFile(int directory, std::string_view name, std::uint32_t patience, int& fd) {
  constexpr timespec pause{0, 10'000'000};
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(patience);
  bool told = false;
  struct flock request {};
  request.l_type = native::previewing() ? F_RDLCK : F_WRLCK;
  request.l_whence = SEEK_SET;
  // Each turn follows a holder's release; a file system whose open file never matches its name
  // would turn for ever, and is used unlocked instead.
  constexpr int turns = 100;
  for (int turn = 0; turn < turns; ++turn) {
    struct stat opened;
    fd = openLockFile(directory, opened);
    if (fd < 0) return Locking::unlockable;
    while (fcntl(fd, F_SETLK, &request) != 0) {
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
        close(fd);
        return Locking::unlockable;
      }
      native::checkInterrupt();
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) {
        close(fd);
        return Locking::taken;
      }
      if (!told && now - start > std::chrono::seconds(1)) {
        writeLine("Waiting for another run to finish with " + std::string(name));
        flushOutput();
        told = true;
      }
      nanosleep(&pause, nullptr);
    }
    if (stillNamed(directory, opened)) return Locking::locked;
    close(fd);
  }
  fd = -1;
  return Locking::unlockable;
}

// The holder's part of the release: the lock file goes while it is still locked, so that no
// run takes a lock of a file that is about to go.
void removeLockFile(int directory) {
  if (!native::previewing()) unlinkat(directory, lockFileName.data(), 0);
}

}  // namespace

Result<std::unique_ptr<DirectoryLock>> DirectoryLock::take(std::string_view directory,
                                                           std::uint32_t patience) {
  std::unique_ptr<DirectoryLock> lock(new DirectoryLock(directory));
  const auto at = static_cast<int>(lock->directory_.handle());
  if (at < 0 || alreadyHeld(at)) return lock;
  int fd = -1;
  const Locking locking = lockFile(at, directory, patience, fd);
  if (locking == Locking::taken) return Failure{EWOULDBLOCK};
  if (locking == Locking::locked) {
    lock->held_ = fd;
    lock->removal_ = removeAtStop([at] { removeLockFile(at); });
    held.push_back(at);
  }
  return lock;
}

DirectoryLock::~DirectoryLock() {
  if (held_ < 0) return;
  const auto at = static_cast<int>(directory_.handle());
  removeLockFile(at);
  close(static_cast<int>(held_));
  std::erase(held, at);
}

}  // namespace kavren::host
